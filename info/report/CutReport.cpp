/*
 * Prints the cuts of one disk straight to standardOutput from facts gathered beforehand, without
 * reading the disk. Each cut opens a line with its name, start and length, and the switch on its
 * state ends that line, adding indented lines when the cut failed or stopped early.
 */
#include "info/report/CutReport.h"

#include <cstdio>

#include "info/text/OutputStream.h"

void reportCuts(const DiskFacts& disk)
{
    standardOutput().write("  cuts, in d88cut's order:\n");
    for (std::int32_t i = 0; i < disk.cutCount; ++i) {
        const CutOutcome& outcome = disk.cuts[i];
        const CutRequest& cut = outcome.cut;
        standardOutput().print("    %-7s track %d sector %-2d %5d bytes  ", cut.fileName, static_cast<int>(cut.track),
                    static_cast<int>(cut.r), static_cast<int>(cut.length));
        switch (outcome.state) {
        case CutState::complete:
            standardOutput().write("complete\n");
            break;
        case CutState::notCut:
            standardOutput().write("not cut, first sector unreadable\n");
            standardOutput().print("              %s\n", outcome.problem.c_str());
            standardOutput().print("              d88cut writes no %s\n", cut.fileName);
            break;
        case CutState::shortRun:
            standardOutput().print("ends early at track %d sector %d\n", static_cast<int>(outcome.stop.track),
                        static_cast<int>(outcome.stop.r));
            standardOutput().print("              %s\n", outcome.problem.c_str());
            // The two figures add up to skip + length, not to length alone: with skip 0, length
            // 1000 and 600 bytes completed, they are 600 and 400.
            standardOutput().print("              d88cut writes the %d bytes read, then %d zero bytes\n",
                        static_cast<int>(outcome.completed),
                        static_cast<int>(cut.skip + cut.length - outcome.completed));
            break;
        }
    }
}
