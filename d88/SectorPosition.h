#pragma once

#include <cstdint>

// Where a run of sectors stands: the track index and the C, H and R of the
// sector it reads there. The size code stays the same over a whole run.
struct SectorPosition {
    std::int32_t track = 0;
    std::int32_t c = 0;
    std::int32_t h = 0;
    std::int32_t r = 0;
};

// The sector a run reads after the one at `at`, with the sector range
// firstSector to lastSector: after lastSector comes firstSector of the next
// track index (head 0 to head 1 of the same cylinder, head 1 to head 0 of the
// next), otherwise the next R of the same track. readRun steps by this rule.
// A part already at the top of its range stays there rather than overflow;
// no sector is ever found at such a position.
SectorPosition nextInRun(SectorPosition at, std::int32_t firstSector, std::int32_t lastSector);
