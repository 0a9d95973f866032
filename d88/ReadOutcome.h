#pragma once

#include <cstdint>

#include "d88/SectorPosition.h"

// How a read of the current disk went: what it delivered and, when that is
// less than it asked for, where and why it stopped. A run stops at the first
// chunk it cannot read whole; a single sector is its own chunk.
struct ReadOutcome {
    enum class Stop : std::uint8_t {
        none,               // every byte asked for was read
        noImage,            // no image is open
        sizeCode,           // a run's size code is outside 0 to 23
        trackOutsideTable,  // the track index is outside 0 to 163
        trackAbsent,        // the track's offset is 0
        trackOutsideDisk,   // the track's offset is past the disk's end
        sectorMissing,      // no sector of that identification gives data
        sectorShort,        // the sector gives fewer bytes than asked for
        readRefused,        // the system refused a read of the image: error says why
    };

    // The bytes delivered: those of the sector, or the run's whole chunks.
    std::int32_t count = 0;
    Stop stop = Stop::none;
    // Unless none: the sector that stopped the read, the bytes it gave and
    // the bytes asked of it, and its track's offset in the disk as the
    // track table gives it.
    SectorPosition at;
    std::int32_t got = 0;
    std::int32_t wanted = 0;
    std::uint32_t trackOffset = 0;
    // For readRefused: the system's reason, an errno value.
    int error = 0;
};
