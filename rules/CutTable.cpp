/*
 * Expands the compact rows for DRIVER and the MUS files into full cut requests, deriving each
 * first sector's identification from its track index and each MUS name from its row number.
 */
#include "rules/CutTable.h"

#include <algorithm>
#include <cstdio>


const ExtractEntry musTable[musTableRows] = {
    {29, 11, 4608},  // MUS00
    {30, 13, 1792},  // MUS01
    {31, 4, 1536},   // MUS02
    {31, 10, 768},   // MUS03
    {31, 13, 2304},  // MUS04
    {0, 0, 0},
};

namespace {

CutRequest request(const char* fileName, const ExtractEntry& entry)
{
    CutRequest cut = {};
    std::snprintf(cut.fileName, sizeof cut.fileName, "%s", fileName);
    cut.track = entry.track;
    // Even track indexes are head 0 and odd ones head 1: track 29 gives C 14, H 1.
    cut.c = entry.track / 2;
    cut.h = entry.track % 2;
    cut.r = entry.sector;
    cut.n = cutSizeCode;
    cut.skip = 0;
    cut.length = entry.length;
    return cut;
}

std::int32_t buildDiskACuts(CutRequest (&cuts)[maxDiskACuts])
{
    std::int32_t count = 0;
    cuts[count++] = request(driverFileName, driverEntry);
    // The end row adds no cut, so 6 of the 7 places are filled.
    for (int i = 0; i < musTableRows && musTable[i].sector != 0; ++i) {
        char fileName[16];
        std::snprintf(fileName, sizeof fileName, musNamePattern, i);
        cuts[count++] = request(fileName, musTable[i]);
    }
    return count;
}

}  // namespace

// The table never changes: its names are made once, and each call copies it.
std::int32_t listDiskACuts(CutRequest (&cuts)[maxDiskACuts])
{
    static CutRequest built[maxDiskACuts] = {};
    static const std::int32_t count = buildDiskACuts(built);
    // Elements of cuts from count on keep what the caller had there.
    std::copy(built, built + count, cuts);
    return count;
}
