/*
 * Steps a run to its next sector, saturating each part it raises.
 */
#include "d88/SectorPosition.h"

#include <limits>

namespace {

std::int32_t oneMore(std::int32_t value)
{
    return value == std::numeric_limits<std::int32_t>::max() ? value : value + 1;
}

}  // namespace

SectorPosition nextInRun(SectorPosition at, std::int32_t firstSector, std::int32_t lastSector)
{
    // Tested for equality, so an R already past lastSector keeps climbing on the same track.
    if (at.r != lastSector) {
        at.r = oneMore(at.r);
        return at;
    }
    at.track = oneMore(at.track);
    if (at.h == 0) {
        at.h = 1;
    } else {
        at.h = 0;
        at.c = oneMore(at.c);
    }
    at.r = firstSector;
    return at;
}
