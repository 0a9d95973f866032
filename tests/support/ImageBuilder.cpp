/*
 * Assembles disk images as byte vectors and provides the patterned contents and file helpers that
 * go with them. DiskBuilder's setters record plans and overrides and return the builder for
 * chaining; no image byte is laid out until build, which is const and can be called again after
 * further changes. Sectors keep the order in which they were added, and the change and remove
 * calls reach just the sectors already present. build lays out header, tracks and tail first and
 * applies offset and size overrides last, so a planted value does not move any data.
 */
#include "tests/support/ImageBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

void putLe16(Bytes& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The low half goes first: 0x12345678 becomes 78 56 34 12. The four bytes must already exist,
// since neither function grows the vector.
void putLe32(Bytes& out, std::size_t at, std::uint32_t value)
{
    putLe16(out, at, value & 0xFFFF);
    putLe16(out, at + 2, value >> 16);
}

}  // namespace

SectorPlan sectorPlan(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n, Bytes data)
{
    SectorPlan plan;
    plan.c = c;
    plan.h = h;
    plan.r = r;
    plan.n = n;
    plan.data = std::move(data);
    return plan;
}

Bytes sectorPattern(int track, int r, int size, char mark)
{
    char unit[16];
    std::snprintf(unit, sizeof unit, "%c%02d R%02d ", mark, track, r);
    Bytes out;
    for (int i = 0; i < size; ++i) {
        // For two-digit numbers the unit is eight characters long. Track 100 makes it nine, and
        // the modulo drops the final space, so that "T100 R07" repeats.
        out.push_back(static_cast<std::uint8_t>(unit[i % 8]));
    }
    return out;
}

Bytes runPattern(int track, int r, int sectorCount, char mark)
{
    Bytes out;
    for (int i = 0; i < sectorCount; ++i) {
        const Bytes part = sectorPattern(track, r, 256, mark);
        out.insert(out.end(), part.begin(), part.end());
        // The starting R must not exceed 16, because the wrap happens only at exactly 16. Three
        // sectors from track 30, R 15 are R 15, R 16 and then R 1 of track 31.
        if (r == 16) {
            ++track;
            r = 1;
        } else {
            ++r;
        }
    }
    return out;
}

DiskBuilder& DiskBuilder::name(const std::string& text)
{
    nameBytes.assign(17, 0);
    // The seventeenth byte stays zero, so a name of 20 characters is cut to 16 and still
    // terminated.
    for (std::size_t i = 0; i < text.size() && i < 16; ++i) {
        nameBytes[i] = static_cast<std::uint8_t>(text[i]);
    }
    return *this;
}

DiskBuilder& DiskBuilder::rawName(const Bytes& seventeenBytes)
{
    nameBytes = seventeenBytes;
    // Exactly 17 bytes are kept; a longer name would reach past 0x11, where build puts the
    // reserved bytes.
    nameBytes.resize(17, 0);
    return *this;
}

DiskBuilder& DiskBuilder::mediaType(std::uint8_t value)
{
    media = value;
    return *this;
}

DiskBuilder& DiskBuilder::writeProtect(std::uint8_t value)
{
    protect = value;
    return *this;
}

DiskBuilder& DiskBuilder::reserved(const std::vector<std::uint8_t>& nine)
{
    reservedBytes = nine;
    reservedBytes.resize(9, 0);
    return *this;
}

DiskBuilder& DiskBuilder::sector(int track, const SectorPlan& plan)
{
    tracks[track].push_back(plan);
    return *this;
}

DiskBuilder& DiskBuilder::sectors(int track, int first, int last, char mark)
{
    for (int r = first; r <= last; ++r) {
        SectorPlan plan;
        // Even indexes are side 0 and odd ones side 1: track 29 gives C 14, H 1.
        plan.c = static_cast<std::uint8_t>(track / 2);
        plan.h = static_cast<std::uint8_t>(track % 2);
        plan.r = static_cast<std::uint8_t>(r);
        plan.n = 1;
        plan.data = sectorPattern(track, r, 256, mark);
        sector(track, plan);
    }
    return *this;
}

DiskBuilder& DiskBuilder::removeSector(int track, int r)
{
    auto& list = tracks[track];
    list.erase(std::remove_if(list.begin(), list.end(), [r](const SectorPlan& plan) { return plan.r == r; }),
               list.end());
    // A track left with no sectors must go, or build would still write an offset for it. This also
    // drops the entry that tracks[track] creates for a track not yet present.
    if (list.empty()) {
        tracks.erase(track);
    }
    return *this;
}

DiskBuilder& DiskBuilder::bootSector(std::uint8_t firstByte)
{
    SectorPlan plan;
    // The other fields keep SectorPlan's defaults, and the filling has mark T whatever mark the
    // other tracks use.
    plan.data = sectorPattern(0, 1);
    plan.data[0] = firstByte;
    return sector(0, plan);
}

DiskBuilder& DiskBuilder::changeSectors(int track, const std::function<void(SectorPlan&)>& change)
{
    for (SectorPlan& plan : tracks[track]) {
        change(plan);
    }
    return *this;
}

DiskBuilder& DiskBuilder::changeSector(int track, int r, const std::function<void(SectorPlan&)>& change)
{
    for (SectorPlan& plan : tracks[track]) {
        if (plan.r == r) {
            change(plan);
        }
    }
    return *this;
}

DiskBuilder& DiskBuilder::trackOffset(int track, std::uint32_t offset)
{
    offsetOverrides[track] = offset;
    return *this;
}

DiskBuilder& DiskBuilder::diskSize(std::uint32_t size)
{
    sizeOverride = size;
    return *this;
}

DiskBuilder& DiskBuilder::trailing(const Bytes& bytes)
{
    tail = bytes;
    return *this;
}

DiskBuilder& DiskBuilder::trackTableEntries(int count)
{
    if (count < 1 || count > 164) {
        throw std::invalid_argument("a track table holds 1 to 164 entries");
    }
    tableEntries = count;
    return *this;
}

Bytes DiskBuilder::build() const
{
    // The header is 32 bytes plus four per table entry: 164 entries give 688 bytes, 160 give 672.
    // Entries of tracks without sectors stay zero unless overridden.
    Bytes out(0x20 + 4 * static_cast<std::size_t>(tableEntries), 0);
    std::copy(nameBytes.begin(), nameBytes.end(), out.begin());
    std::copy(reservedBytes.begin(), reservedBytes.end(), out.begin() + 0x11);
    out[0x1A] = protect;
    out[0x1B] = media;
    for (const auto& [track, sectorList] : tracks) {
        // Checked here because trackTableEntries may be called after the sectors were added.
        if (track < 0 || track >= tableEntries) {
            throw std::invalid_argument("track index outside the track table");
        }
        // The vector's current size is the offset where this track's first sector header is about
        // to go, so this has to come before the appends.
        putLe32(out, 0x20 + 4 * static_cast<std::size_t>(track), static_cast<std::uint32_t>(out.size()));
        for (const SectorPlan& plan : sectorList) {
            const std::size_t at = out.size();
            out.resize(at + 16, 0);
            out[at] = plan.c;
            out[at + 1] = plan.h;
            out[at + 2] = plan.r;
            out[at + 3] = plan.n;
            putLe16(out, at + 4, plan.sectorCount.value_or(static_cast<std::uint16_t>(sectorList.size())));
            out[at + 6] = plan.density;
            out[at + 7] = plan.deleted;
            out[at + 8] = plan.status;
            putLe16(out, at + 14, plan.dataSize.value_or(static_cast<std::uint16_t>(plan.data.size())));
            out.insert(out.end(), plan.data.begin(), plan.data.end());
        }
    }
    out.insert(out.end(), tail.begin(), tail.end());
    for (const auto& [track, offset] : offsetOverrides) {
        if (track < 0 || track >= tableEntries) {
            throw std::invalid_argument("track index outside the track table");
        }
        putLe32(out, 0x20 + 4 * static_cast<std::size_t>(track), offset);
    }
    // The size is taken after the tail is appended. An unchanged diskA() gives 688 + 272 for the
    // boot sector + 5 tracks of 4352, 22720 bytes in all.
    putLe32(out, 0x1C, sizeOverride.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

DiskBuilder diskA(char mark)
{
    DiskBuilder disk;
    disk.name("DISK A").bootSector(0xF3);
    for (int track = 28; track <= 32; ++track) {
        disk.sectors(track, 1, 16, mark);
    }
    return disk;
}

Bytes concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::set<std::string> namesIn(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + path.string());
    }
    // Read whole, not byte by byte: the tests read many images back.
    stream.seekg(0, std::ios::end);
    Bytes bytes(static_cast<std::size_t>(stream.tellg()));
    stream.seekg(0, std::ios::beg);
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The read fails only when it gets fewer bytes than asked for, so an empty file passes and
    // gives an empty vector.
    if (!stream) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Several test processes may run at once: the clock, a random number and
    // a counter keep their directories apart.
    const unsigned random = std::random_device{}();
    dir = std::filesystem::temp_directory_path() /
          ("d88cut-test-" + std::to_string(stamp) + "-" + std::to_string(random) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
