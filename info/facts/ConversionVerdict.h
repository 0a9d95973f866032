#pragma once

#include <cstdint>
#include <optional>

#include "info/facts/ImageFacts.h"

// What a plain sector image (every track present, one sector size and one
// count of sectors per track, MFM, no marks) would lose of a disk, told from
// the sectors its tracks list. Each loss is true where the disk has it.
struct ConversionVerdict {
    bool fmSectors = false;       // sectors of single density
    bool mixedSizes = false;      // sectors of more than one data size
    bool unevenTracks = false;    // tracks of different sector counts
    bool crcErrors = false;       // an ID or data CRC error recorded
    bool otherErrors = false;     // another status recorded (no address or data mark)
    bool deletedMarks = false;    // deleted data, by mark or by status
    bool duplicateIds = false;    // an ID met twice in a track
    bool missingTracks = false;   // a track absent, empty or unread inside the range of those present
    bool sectorsPastEnd = false;  // a sector that starts or ends past its track's end
    bool countDisagrees = false;  // a header's sector count that is not the track's count of headers
    // The geometry a plain image takes: the tracks present, and the sectors
    // of each and their size when they agree.
    std::int32_t tracks = 0;
    std::int32_t sectorsPerTrack = 0;
    std::int32_t sectorSize = 0;

    bool plain() const
    {
        return tracks > 0 && !fmSectors && !mixedSizes && !unevenTracks && !crcErrors && !otherErrors &&
               !deletedMarks && !duplicateIds && !missingTracks && !sectorsPastEnd && !countDisagrees;
    }
};

// The verdict on a disk whose track listing was gathered; none without it.
std::optional<ConversionVerdict> judgeConversion(const DiskFacts& disk);
