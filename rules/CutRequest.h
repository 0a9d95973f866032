#pragma once

#include <cstdint>

// One cut: the output file's name, the run's first sector (track index and
// identification), and the bytes of the run skipped and written. These are
// the arguments of d88cut's cutFile, in its order.
struct CutRequest {
    char fileName[16];
    std::int32_t track;
    std::int32_t c;
    std::int32_t h;
    std::int32_t r;
    std::int32_t n;
    std::int32_t skip;
    std::int32_t length;
};
