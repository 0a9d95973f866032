/*
 * Replays each cut of the table on the current disk and prints how far its run got. A count short
 * of the wanted bytes is turned back into the sector that stopped the run, which is then read
 * again for the reason.
 */
#include "info/CutReport.h"

#include <cstdio>
#include <string>

#include "info/Describe.h"
#include "rules/CutTable.h"

void reportCuts(D88Image& reader, std::uint8_t* buffer)
{
    std::printf("  cuts, in d88cut's order:\n");
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    for (std::int32_t i = 0; i < count; ++i) {
        const CutRequest& cut = cuts[i];
        // The skipped bytes are part of the run, so it is complete only when they are read too.
        const std::int32_t wanted = cut.skip + cut.length;
        // The very read that d88cut's cutFile makes.
        const std::int32_t completed = reader.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, buffer, wanted);
        std::printf("    %-7s track %d sector %-2d %5d bytes  ", cut.fileName, static_cast<int>(cut.track),
                    static_cast<int>(cut.r), static_cast<int>(cut.length));
        if (completed == wanted) {
            std::printf("complete\n");
            continue;
        }
        const SectorPosition stop = runStop(cut, completed, reader.sectorRangeFirst(), reader.sectorRangeLast());
        // The run's last piece may be less than a sector: with n 1 a chunk is 256 bytes, but with
        // 1000 wanted and 768 completed only 232 are asked for.
        const std::int32_t chunk = 128 << cut.n;
        const std::string why = whyUnreadable(reader, buffer, stop, cut.n, chunk < wanted - completed ? chunk : wanted - completed);
        if (completed == 0) {
            std::printf("not cut, first sector unreadable\n");
            std::printf("              %s\n", why.c_str());
            std::printf("              d88cut writes no %s\n", cut.fileName);
        } else {
            std::printf("ends early at track %d sector %d\n", static_cast<int>(stop.track), static_cast<int>(stop.r));
            std::printf("              %s\n", why.c_str());
            std::printf("              d88cut writes the %d bytes read, then %d zero bytes\n",
                        static_cast<int>(completed), static_cast<int>(wanted - completed));
        }
    }
}
