#pragma once

#include <cstdint>

// The layout the benchmark's Disk A images have and the floor program takes
// for granted: every track holds sectors R 1 to 16 of 256 bytes in order,
// and the tracks follow the 688-byte disk header in order of their index.
constexpr std::int64_t idealHeaderSize = 0x2B0;
constexpr std::int64_t idealSectorSize = 256;
constexpr std::int64_t idealSectorsPerTrack = 16;
constexpr std::int64_t idealTrackSize = idealSectorsPerTrack * (16 + idealSectorSize);

// Where the data of sector R of a track lies, counted from the disk's start.
constexpr std::int64_t idealSectorData(std::int32_t track, std::int32_t r)
{
    return idealHeaderSize + track * idealTrackSize + (r - 1) * (16 + idealSectorSize) + 16;
}

constexpr std::int64_t idealDiskSize(std::int32_t tracks) { return idealHeaderSize + tracks * idealTrackSize; }
