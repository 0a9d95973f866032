#pragma once

#include <cstdint>
#include <cstdio>

#include "d88/DiskHeader.h"
#include "d88/SectorHeader.h"

// Read-only access to a D88 image: the directory of its disks, one current
// disk, and reads of that disk's sectors by sector identification.
// It never prints and never throws; every outcome is in the result.
class D88Image {
public:
    static constexpr int maxDisks = 64;
    static constexpr int trackCount = DiskHeader::trackCount;
    // The track reads take their bytes through a window of this size, so a
    // run's chunks, each searched from its track's first header, find the
    // headers in memory: any standard track fits (a 2HD track of 8 x 1,040
    // bytes does not fit in 8 KiB).
    static constexpr std::int32_t windowSize = 16 * 1024;

    D88Image() = default;
    ~D88Image();
    D88Image(const D88Image&) = delete;
    D88Image& operator=(const D88Image&) = delete;

    // Opens an image and builds its directory; a null path closes the image.
    [[nodiscard]] bool open(const char* path);
    std::int32_t diskCount() const { return numDisks; }
    bool selectDisk(std::int32_t index);
    const char* diskName() const { return name; }
    std::int32_t mediaType() const { return media; }

    void setSectorRange(std::int32_t first, std::int32_t last);
    [[nodiscard]] std::int32_t readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                          std::int32_t n, std::uint8_t* destination, std::int32_t maximum);
    [[nodiscard]] std::int32_t readRun(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                       std::int32_t n, std::uint8_t* destination, std::int32_t length);
    [[nodiscard]] std::int32_t listSectorIds(std::int32_t track, std::uint8_t* destination, std::int32_t capacity);
    // The headers of a track in track order, walked as listSectorIds walks
    // them: at most capacity entries, the result their number.
    [[nodiscard]] std::int32_t listSectorHeaders(std::int32_t track, SectorHeader* destination,
                                                 std::int32_t capacity);

    // Read-only views of the directory and the current disk.
    bool isOpen() const { return file != nullptr; }
    // Whether the open file is a regular file, as the open found it.
    bool isRegularFile() const { return regularFile; }
    std::int32_t diskOffsetAt(std::int32_t index) const;
    std::int32_t currentDiskOffset() const { return diskOffset; }
    std::int32_t currentDiskSize() const { return diskSize; }
    std::int32_t trackOffsetAt(std::int32_t track) const;
    // Where, in the current disk, the track that starts at offset ends: at
    // the next higher track offset, or at the disk's end.
    std::uint32_t trackEndOffset(std::uint32_t offset) const;
    std::int32_t sectorRangeFirst() const { return firstSector; }
    std::int32_t sectorRangeLast() const { return lastSector; }

private:
    // A track is known by its offset in the current disk.
    bool enterTrack(std::int32_t track, std::uint32_t& offset) const;
    std::int64_t trackStart(std::uint32_t offset) const;
    std::int64_t trackEnd(std::uint32_t offset) const;
    std::int32_t readTrackBytes(std::uint32_t offset, std::int64_t position, std::uint8_t* destination,
                                std::int32_t count);
    template <typename Visit>
    void walkTrack(std::int32_t track, Visit visit);
    void buildDirectory();
    void close();

    std::FILE* file = nullptr;
    bool regularFile = false;
    std::int32_t numDisks = 0;
    std::int32_t firstSector = 1;
    std::int32_t lastSector = 16;
    std::int32_t diskOffsets[maxDisks] = {};
    std::int32_t diskSize = 0;
    std::int32_t diskOffset = 0;
    std::int32_t trackOffsets[trackCount] = {};
    std::int32_t media = -1;
    char name[DiskHeader::nameLength + 1] = {};
    // Bytes of the image from windowStart on, as the last fill read them;
    // only the first windowFilled of them came from the file.
    std::uint8_t window[windowSize] = {};
    std::int64_t windowStart = 0;
    std::int32_t windowFilled = 0;
};
