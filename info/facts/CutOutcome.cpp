/*
 * Tries one cut by reading its run and, when fewer bytes come back than wanted, finds the stopping
 * sector and, if asked, the reason.
 */
#include "info/facts/CutOutcome.h"

#include "info/report/Describe.h"
#include "rules/CutTable.h"

CutOutcome tryCut(D88Image& reader, std::uint8_t* buffer, const CutRequest& cut, bool withProblem)
{
    CutOutcome outcome;
    outcome.cut = cut;
    // The run is read from its start, so the skipped bytes count too.
    const std::int32_t wanted = cut.skip + cut.length;
    outcome.completed = reader.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, buffer, wanted);
    if (outcome.completed == wanted) {
        return outcome;
    }
    outcome.state = outcome.completed == 0 ? CutState::notCut : CutState::shortRun;
    outcome.stop = runStop(cut, outcome.completed, reader.sectorRangeFirst(), reader.sectorRangeLast());
    if (!withProblem) {
        return outcome;
    }
    const std::int32_t chunk = 128 << cut.n;
    const std::int32_t missing = wanted - outcome.completed;
    // At most one sector is asked for: with n = 1 and 88 bytes missing, 88 and not 256.
    outcome.problem = whyUnreadable(reader, buffer, outcome.stop, cut.n, chunk < missing ? chunk : missing);
    return outcome;
}
