#pragma once

#include <cstdint>

#include "d88/DiskHeader.h"
#include "d88/SectorHeader.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"

// The layout the benchmark's Disk A images have and the floor program takes
// for granted: every track holds the sectors of a run, R 1 to 16, of the
// cuts' 256 bytes (N 1), in order, and the tracks follow the 688-byte disk
// header in order of their index.
constexpr std::int64_t idealHeaderSize = DiskHeader::size;
constexpr std::int64_t idealSectorSize = SectorHeader::sizeOfCode(cutSizeCode);
constexpr std::int64_t idealSectorsPerTrack = runLastSector - runFirstSector + 1;
constexpr std::int64_t idealTrackSize = idealSectorsPerTrack * (SectorHeader::size + idealSectorSize);

// Where the data of sector R of a track lies, counted from the disk's start.
constexpr std::int64_t idealSectorData(std::int32_t track, std::int32_t r)
{
    return idealHeaderSize + track * idealTrackSize + (r - runFirstSector) * (SectorHeader::size + idealSectorSize) +
           SectorHeader::size;
}

constexpr std::int64_t idealDiskSize(std::int32_t tracks) { return idealHeaderSize + tracks * idealTrackSize; }
