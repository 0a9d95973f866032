#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Builds D88 images in memory, byte by byte, so that every test states the
// image it reads. Tracks are laid out in order of their index after the
// 688-byte disk header; every field can be overridden to plant a fault.

using Bytes = std::vector<std::uint8_t>;

struct SectorPlan {
    std::uint8_t c = 0;
    std::uint8_t h = 0;
    std::uint8_t r = 1;
    std::uint8_t n = 1;
    Bytes data;
    // Left empty, the header carries the track's real sector count and the
    // data's real length.
    std::optional<std::uint16_t> sectorCount;
    std::optional<std::uint16_t> dataSize;
    // Header bytes 6 to 8: density (0x00 MFM, 0x40 FM), deleted-data mark
    // (0x10), the status a dumping tool recorded (0xB0 data CRC error, say).
    std::uint8_t density = 0;
    std::uint8_t deleted = 0;
    std::uint8_t status = 0;
};

// A sector with the given identification and data.
SectorPlan sectorPlan(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n, Bytes data);

// The readable content of sector R of a track: "T28 R07 " repeated. Another
// mark in place of the T tells apart the same sector of two disks.
Bytes sectorPattern(int track, int r, int size = 256, char mark = 'T');

// The bytes of a run of 256-byte sectors read in the order the tool steps
// through them: R up to 16, then R 1 of the next track.
Bytes runPattern(int track, int r, int sectorCount, char mark = 'T');

class DiskBuilder {
public:
    DiskBuilder& name(const std::string& text);  // up to 16 bytes, zero-padded
    DiskBuilder& rawName(const Bytes& seventeenBytes);
    DiskBuilder& mediaType(std::uint8_t value);
    DiskBuilder& writeProtect(std::uint8_t value);                 // the byte at 0x1A
    DiskBuilder& reserved(const std::vector<std::uint8_t>& nine);  // the bytes 0x11 to 0x19

    // One sector appended to a track, in track order.
    DiskBuilder& sector(int track, const SectorPlan& plan);
    // Sectors first to last of a track, 256 bytes each (N 1), C and H from
    // the track index, each filled with sectorPattern.
    DiskBuilder& sectors(int track, int first, int last, char mark = 'T');
    // Takes sector R out of a track again.
    DiskBuilder& removeSector(int track, int r);
    // A boot sector (track 0, C 0 H 0 R 1 N 1) whose first byte is given.
    DiskBuilder& bootSector(std::uint8_t firstByte);
    // Applies a change to every sector of a track (a lying sectorCount, say).
    DiskBuilder& changeSectors(int track, const std::function<void(SectorPlan&)>& change);
    // Applies a change to the sectors R of a track.
    DiskBuilder& changeSector(int track, int r, const std::function<void(SectorPlan&)>& change);

    // Overrides of what the layout would give.
    DiskBuilder& trackOffset(int track, std::uint32_t offset);
    DiskBuilder& diskSize(std::uint32_t size);
    DiskBuilder& trailing(const Bytes& bytes);  // after the tracks, inside the disk size
    // A track table of count entries, the first track right behind it, as
    // many writers make it: 160 entries put the first track at 0x2A0, where
    // entries 160 to 163 would be.
    DiskBuilder& trackTableEntries(int count);

    Bytes build() const;

private:
    Bytes nameBytes = Bytes(17, 0);
    std::uint8_t media = 0;
    std::uint8_t protect = 0;
    Bytes reservedBytes = Bytes(9, 0);
    std::map<int, std::vector<SectorPlan>> tracks;
    std::map<int, std::uint32_t> offsetOverrides;
    std::optional<std::uint32_t> sizeOverride;
    Bytes tail;
    int tableEntries = 164;
};

// A Disk A: the boot sector and tracks 28 to 32 with sectors 1 to 16, every
// sector filled with sectorPattern.
DiskBuilder diskA(char mark = 'T');

Bytes concat(const std::vector<Bytes>& parts);

void writeFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes readFile(const std::filesystem::path& path);
// The names of the entries of a directory.
std::set<std::string> namesIn(const std::filesystem::path& dir);

// A fresh directory under the system's temporary folder, removed on
// destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return dir; }

private:
    std::filesystem::path dir;
};
