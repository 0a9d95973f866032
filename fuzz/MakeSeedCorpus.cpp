// Writes the fuzzers' seed corpus into a directory: a complete Disk A, a
// Disk B, images of several disks, disks named in every way d88info reads a
// name, and Disk A with one fault planted in each.
// A second directory, when named, gets the large seeds of the cutting
// fuzzer: a Disk A whose searches walk 1 MiB of headers past their tracks'
// end, its sectors never found or found late. A third gets d88info's: a
// Disk A whose every track is full, past 1 MiB as a 2HD disk is, and an
// image of it and a full Disk B, past 2 MiB.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "d88/DiskHeader.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/SearchPastTrackEnd.h"

namespace {

Bytes cutAt(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> seeds()
{
    const Bytes a = diskA().build();
    const Bytes b = DiskBuilder().name("DISK B").bootSector(0x7F).build();
    const auto size = static_cast<std::uint32_t>(a.size());
    // Track 31 starts after the disk header, the boot sector and tracks 28
    // to 30, each sector 16 + 256 bytes.
    constexpr std::size_t sectorSize = 16 + 256;
    constexpr std::size_t track31 = 0x2B0 + sectorSize + sectorSize * 16 * 3;

    std::vector<Bytes> many(64, b);
    many.push_back(a);
    DiskBuilder secondA = diskA('S');
    secondA.removeSector(31, 4);

    // Names of Shift_JIS (kanji, and half-width kana), with a backslash and
    // a quote, with control bytes, of bytes that are no Shift_JIS, ending
    // inside a character, of all 16 bytes, and of UTF-8 bytes.
    std::vector<Bytes> named;
    for (const char* name : {"\x83\x66\x83\x42\x83\x58\x83\x4E\x93\xFA\xB6\xC5", "a\\b\"c", "esc\x1B[1m del\x7F\t",
                             "raw \x80\x9F\xA0\xFF", "cut \x83", "SIXTEEN BYTES 16", "\xE3\x83\x87\xE2\x80\xA8"}) {
        // cppcheck-suppress useStlAlgorithm ; a list of names reads plainer as a loop
        named.push_back(DiskBuilder().name(name).bootSector(0x7F).build());
    }

    return {
        {"disk-a", a},
        {"disk-b", b},
        {"b-other-a", concat({b, DiskBuilder().bootSector(0x00).build(), a})},
        {"two-disk-a", concat({a, secondA.build()})},
        {"65-disks", concat(many)},
        {"names", concat(named)},
        {"size-0", diskA().diskSize(0).build()},
        {"size-beyond-file", diskA().diskSize(size + 1000).build()},
        {"size-top-bit", concat({diskA().diskSize(size | 0x80000000U).build(), b})},
        {"size-all-ones", diskA().diskSize(0xFFFFFFFFU).build()},
        {"track-at-size", concat({diskA().trackOffset(28, size).build(), b})},
        {"track-beyond-size", diskA().trackOffset(28, size + 1).build()},
        {"track-far-beyond", diskA().trackOffset(0, 0x7FFFFFFFU).trackOffset(28, 0xFFFFFFFFU).build()},
        {"sector-count-0", diskA().changeSectors(28, [](SectorPlan& s) { s.sectorCount = 0; }).build()},
        {"sector-count-1", diskA().changeSectors(28, [](SectorPlan& s) { s.sectorCount = 1; }).build()},
        {"sector-count-65535", diskA().changeSectors(31, [](SectorPlan& s) { s.sectorCount = 65535; }).build()},
        {"data-size-0", diskA().changeSectors(29, [](SectorPlan& s) { s.dataSize = 0; }).build()},
        {"data-size-65535", diskA().changeSectors(30, [](SectorPlan& s) { s.dataSize = 65535; }).build()},
        {"cut-in-disk-header", cutAt(a, 0x2B0 - 100)},
        {"cut-in-sector-header", cutAt(a, track31 + sectorSize * 4 + 7)},
        {"cut-in-sector-data", cutAt(a, track31 + sectorSize * 3 + 16 + 100)},
    };
}

// The disk with every track holding sectors 1 to 26, past 1 MiB as a 2HD
// disk is: its boot sector and, for a Disk A, sectors 1 to 16 of the cuts'
// tracks are there already.
Bytes fullDisk(DiskBuilder disk, bool isDiskA)
{
    for (int track = 0; track < DiskHeader::trackCount; ++track) {
        const bool cutTrack = isDiskA && track >= 28 && track <= 32;
        disk.sectors(track, track == 0 ? 2 : cutTrack ? 17 : 1, 26);
    }
    return disk.build();
}

}  // namespace

// cppcheck-suppress constParameter ; main takes the argument vector as the system hands it
int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr,
                     "usage: make_seed_corpus DIRECTORY [LARGE-SEEDS-DIRECTORY [INFO-LARGE-SEEDS-DIRECTORY]]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds()) {
            writeFile(dir / (name + ".d88"), bytes);
        }
        if (argc >= 3) {
            const std::filesystem::path large = argv[2];
            std::filesystem::create_directories(large);
            constexpr std::int64_t stretch = std::int64_t{1024 - 32} * 1024;
            writeFile(large / "never-found.d88", searchPastTrackEnd(stretch, false));
            writeFile(large / "found-late.d88", searchPastTrackEnd(stretch, true));
        }
        if (argc == 4) {
            const std::filesystem::path infoLarge = argv[3];
            std::filesystem::create_directories(infoLarge);
            const Bytes fullA = fullDisk(diskA(), true);
            writeFile(infoLarge / "full-disk-a.d88", fullA);
            writeFile(infoLarge / "full-a-full-b.d88",
                      concat({fullA, fullDisk(DiskBuilder().name("DISK B").bootSector(0x7F), false)}));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_seed_corpus: %s\n", error.what());
        return 1;
    }
    return 0;
}
