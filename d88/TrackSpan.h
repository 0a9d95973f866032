#pragma once

#include <cstdint>

// Where a track's bytes lie in the image file: from its first header up to
// the next higher track offset of its disk, or the disk's end. Headers that
// claim more sectors than fit are still read past the end.
struct TrackSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
};
