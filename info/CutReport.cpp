#include "CutReport.h"

#include <cstdio>
#include <string>

#include "Cutting.h"
#include "Describe.h"
#include "Program.h"

void reportCuts(D88Image& reader)
{
    std::printf("  cuts, in d88cut's order:\n");
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    for (std::int32_t i = 0; i < count; ++i) {
        const CutRequest& cut = cuts[i];
        const std::int32_t wanted = cut.skip + cut.length;
        // The very read that cutFile makes, into the same buffer.
        const std::int32_t completed = reader.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, transferBuffer, wanted);
        std::printf("    %-7s track %d sector %-2d %5d bytes  ", cut.fileName, static_cast<int>(cut.track),
                    static_cast<int>(cut.r), static_cast<int>(cut.length));
        if (completed == wanted) {
            std::printf("complete\n");
            continue;
        }
        const SectorPosition start{cut.track, cut.c, cut.h, cut.r};
        const SectorPosition stop = reader.runPositionAfter(start, cut.n, completed);
        const std::int32_t chunk = 128 << cut.n;
        const std::string why = whyUnreadable(reader, stop, cut.n, chunk < wanted - completed ? chunk : wanted - completed);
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
