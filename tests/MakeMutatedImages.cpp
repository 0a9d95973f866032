// Writes COUNT images into a directory, each a small image of a few kinds
// with faults planted by a pseudo-random walk from a fixed seed: bytes
// flipped, the file cut short, lying sector counts, data sizes, disk sizes
// and track offsets, names of any bytes, the same identification twice,
// bytes after the last disk. The same seed makes the same files on every
// machine, so that tests/compare-builds.sh can show two builds the same
// inputs: mutated-0000-flip-headers.d88 ...

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "d88/ByteOrder.h"
#include "d88/DiskHeader.h"
#include "d88/SectorHeader.h"
#include "tests/support/ImageBuilder.h"

namespace {

constexpr std::size_t sectorCountAt = 4;
constexpr std::size_t dataSizeAt = 14;

// std::mt19937 gives the same numbers everywhere; the standard
// distributions do not, so every choice is a remainder of its raw output.
class Choices {
public:
    explicit Choices(std::uint32_t seed) : engine(seed) {}
    std::size_t below(std::size_t count) { return count == 0 ? 0 : engine() % count; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(engine()); }
    std::uint32_t word() { return static_cast<std::uint32_t>(engine()); }

private:
    std::mt19937 engine;
};

// A second mutation may find the image cut short under a position of the
// base's layout: a byte past the end is left unwritten.
void put(Bytes& bytes, std::size_t at, std::uint8_t value)
{
    if (at < bytes.size()) {
        bytes[at] = value;
    }
}

void putLe16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    put(bytes, at, static_cast<std::uint8_t>(value));
    put(bytes, at + 1, static_cast<std::uint8_t>(value >> 8));
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    putLe16(bytes, at, value & 0xFFFF);
    putLe16(bytes, at + 2, value >> 16);
}

Bytes diskB() { return DiskBuilder().name("DISK B").bootSector(0x7F).sectors(1, 1, 16).build(); }

// The unharmed images every mutation starts from.
std::vector<Bytes> baseImages()
{
    DiskBuilder mixed = diskA();
    mixed.name("MIXED SIZES");
    for (std::uint8_t r = 1; r <= 9; ++r) {
        mixed.sector(40, sectorPlan(20, 0, r, 2, sectorPattern(40, r, 512)));
    }
    mixed.sector(41, sectorPlan(20, 1, 1, 3, sectorPattern(41, 1, 1024)));
    return {
        diskA().build(),
        concat({diskA().name("FIRST").build(), diskB()}),
        concat({DiskBuilder().name("OTHER").bootSector(0x00).sectors(1, 1, 16).build(),
                diskA('S').removeSector(31, 4).build(), diskB()}),
        diskA().trackTableEntries(160).build(),
        mixed.build(),
    };
}

// Where the disk headers and sector headers of a base image lie: the bases
// are whole and laid out in order, so their own counts can be followed.
struct Layout {
    std::vector<std::size_t> disks;
    std::vector<std::size_t> sectors;
};

Layout layoutOf(const Bytes& image)
{
    Layout layout;
    std::size_t disk = 0;
    while (disk + DiskHeader::size <= image.size()) {
        const std::uint8_t* header = image.data() + disk;
        const std::uint32_t diskSize = DiskHeader::diskSize(header);
        layout.disks.push_back(disk);
        for (int track = 0; track < DiskHeader::trackCount; ++track) {
            const std::uint32_t offset = DiskHeader::trackOffset(header, track);
            if (offset < DiskHeader::size || offset >= diskSize) {
                continue;
            }
            std::size_t at = disk + offset;
            const std::uint16_t count = readLe16(image.data() + at + sectorCountAt);
            for (int i = 0; i < count && at + SectorHeader::size <= image.size(); ++i) {
                layout.sectors.push_back(at);
                at += std::size_t{SectorHeader::size} + readLe16(image.data() + at + dataSizeAt);
            }
        }
        if (diskSize == 0) {
            break;
        }
        disk += diskSize;
    }
    return layout;
}

// Values that sit on an edge for a 16-bit count, and one of any size.
std::uint16_t lyingCount(Choices& choices)
{
    static const std::uint16_t edges[] = {0, 1, 2, 15, 16, 17, 255, 256, 0x7FFF, 0x8000, 0xFFFF};
    const std::size_t pick = choices.below(sizeof edges / sizeof edges[0] + 1);
    return pick < sizeof edges / sizeof edges[0] ? edges[pick] : static_cast<std::uint16_t>(choices.word());
}

// A disk size or track offset: around the header's end, the image's end,
// the top bit, or anywhere within twice the image.
std::uint32_t lyingOffset(Choices& choices, std::size_t imageSize)
{
    const auto size = static_cast<std::uint32_t>(imageSize);
    const std::uint32_t edges[] = {0,        1,        DiskHeader::size - 1, DiskHeader::size, size - 1,
                                   size,     size + 1, 0x7FFFFFFFU,          0x80000000U,      0xFFFFFFFFU};
    const std::size_t pick = choices.below(sizeof edges / sizeof edges[0] + 1);
    return pick < sizeof edges / sizeof edges[0] ? edges[pick]
                                                 : static_cast<std::uint32_t>(choices.below(imageSize * 2));
}

// The bytes of a name: ASCII, control characters, Shift_JIS lead and trail
// bytes, half-width katakana, and whatever else.
std::uint8_t nameByte(Choices& choices)
{
    static const std::uint8_t kinds[] = {'A', 0x00, 0x1B, 0x0A, 0x7F, 0x81, 0x83, 0x9F, 0xA1, 0xDF, 0xE0, 0xFC, 0x40};
    const std::size_t pick = choices.below(sizeof kinds / sizeof kinds[0] + 2);
    return pick < sizeof kinds / sizeof kinds[0] ? kinds[pick] : choices.byte();
}

struct Mutation {
    const char* name;
    void (*apply)(Bytes& image, const Layout& layout, Choices& choices);
};

std::size_t anyOf(const std::vector<std::size_t>& positions, Choices& choices)
{
    return positions[choices.below(positions.size())];
}

const Mutation mutations[] = {
    {"flip-headers",
     [](Bytes& image, const Layout& layout, Choices& choices) {
         const std::size_t flips = 1 + choices.below(4);
         for (std::size_t i = 0; i < flips; ++i) {
             const bool disk = choices.below(4) == 0;
             const std::size_t at = disk ? anyOf(layout.disks, choices) + choices.below(DiskHeader::size)
                                         : anyOf(layout.sectors, choices) + choices.below(SectorHeader::size);
             if (at < image.size()) {
                 image[at] ^= static_cast<std::uint8_t>(1 + choices.below(255));
             }
         }
     }},
    {"flip-anywhere",
     [](Bytes& image, const Layout&, Choices& choices) {
         const std::size_t flips = image.empty() ? 0 : 1 + choices.below(16);
         for (std::size_t i = 0; i < flips; ++i) {
             image[choices.below(image.size())] ^= static_cast<std::uint8_t>(1 + choices.below(255));
         }
     }},
    {"cut-short", [](Bytes& image, const Layout&, Choices& choices) { image.resize(choices.below(image.size())); }},
    {"sector-count",
     [](Bytes& image, const Layout& layout, Choices& choices) {
         putLe16(image, anyOf(layout.sectors, choices) + sectorCountAt, lyingCount(choices));
     }},
    {"data-size",
     [](Bytes& image, const Layout& layout, Choices& choices) {
         putLe16(image, anyOf(layout.sectors, choices) + dataSizeAt, lyingCount(choices));
     }},
    {"disk-size",
     [](Bytes& image, const Layout& layout, Choices& choices) {
         putLe32(image, anyOf(layout.disks, choices) + DiskHeader::diskSizeAt, lyingOffset(choices, image.size()));
     }},
    {"track-offset",
     [](Bytes& image, const Layout& layout, Choices& choices) {
         // Mostly the tracks that hold the boot sector and the cuts.
         static const int tracks[] = {0, 28, 29, 30, 31, 32};
         const std::size_t pick = choices.below(sizeof tracks / sizeof tracks[0] + 1);
         const int track = pick < sizeof tracks / sizeof tracks[0]
                               ? tracks[pick]
                               : static_cast<int>(choices.below(DiskHeader::trackCount));
         putLe32(image,
                 anyOf(layout.disks, choices) + DiskHeader::trackTableAt + std::size_t{4} * static_cast<std::size_t>(track),
                 lyingOffset(choices, image.size()));
     }},
    {"name",
     [](Bytes& image, const Layout& layout, Choices& choices) {
         const std::size_t disk = anyOf(layout.disks, choices);
         // All 17 bytes, so that some names lose their ending zero.
         for (std::size_t i = 0; i <= DiskHeader::nameLength; ++i) {
             put(image, disk + i, nameByte(choices));
         }
         put(image, disk + DiskHeader::mediaTypeAt, choices.byte());
     }},
    {"same-identification",
     [](Bytes& image, const Layout& layout, Choices& choices) {
         const std::size_t from = anyOf(layout.sectors, choices);
         const std::size_t to = anyOf(layout.sectors, choices);
         for (std::size_t i = 0; i < 4 && from + i < image.size(); ++i) {
             put(image, to + i, image[from + i]);
         }
     }},
    {"trailing-bytes",
     [](Bytes& image, const Layout&, Choices& choices) {
         const std::size_t extra = choices.below(std::size_t{2} * DiskHeader::size);
         for (std::size_t i = 0; i < extra; ++i) {
             image.push_back(choices.byte());
         }
     }},
};
constexpr std::size_t mutationCount = sizeof mutations / sizeof mutations[0];

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_mutated_images DIRECTORY COUNT [SEED]\n");
        return 2;
    }
    const std::string countText = argv[2];
    const std::string seedText = argc > 3 ? argv[3] : "88";
    if (countText.empty() || countText.size() > 6 || countText.find_first_not_of("0123456789") != std::string::npos ||
        seedText.empty() || seedText.size() > 9 || seedText.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "make_mutated_images: COUNT or SEED is not a whole number\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        const std::vector<Bytes> bases = baseImages();
        std::vector<Layout> layouts(bases.size());
        std::transform(bases.begin(), bases.end(), layouts.begin(), layoutOf);
        Choices choices(static_cast<std::uint32_t>(std::stoul(seedText)));
        const int count = std::stoi(countText);
        for (int i = 0; i < count; ++i) {
            // Every mutation in turn, on any base; every third image gets a
            // second mutation of any kind on top.
            const std::size_t base = choices.below(bases.size());
            const Mutation& first = mutations[static_cast<std::size_t>(i) % mutationCount];
            Bytes image = bases[base];
            first.apply(image, layouts[base], choices);
            if (i % 3 == 2) {
                mutations[choices.below(mutationCount)].apply(image, layouts[base], choices);
            }
            char name[64];
            std::snprintf(name, sizeof name, "mutated-%04d-%s.d88", i, first.name);
            writeFile(dir / name, image);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_mutated_images: %s\n", error.what());
        return 1;
    }
    return 0;
}
