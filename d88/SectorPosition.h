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
