#pragma once

#include <cstdint>

#include "d88/D88Image.h"
#include "d88/ReadOutcome.h"
#include "rules/CutTable.h"

// How one cut goes when d88cut makes it.
enum class CutState {
    complete,  // the whole run is read
    shortRun,  // the run ends early: d88cut writes the bytes read, then zeros
    notCut,    // the first sector cannot be read: d88cut writes no file
    unread,    // the system refused a read of the run: d88cut writes no file
};

// A cut read as d88cut reads it: what becomes of it, and how its run went
// (run.count its whole chunks; unless complete, where and why it stopped).
struct CutRun {
    CutState state = CutState::notCut;
    ReadOutcome run;
};

// Reads the cut's run from the current disk into buffer, which holds
// transferBufferSize bytes, with the headers of the sectors it copied whole.
// A cut larger than the buffer is not cut. For a complete or short run, the
// buffer holds from cut.skip on the cut.length bytes that d88cut writes: the
// run's, then zeros where it ended early.
CutRun readCutRun(D88Image& image, const CutRequest& cut, std::uint8_t* buffer, RunHeaders& copied);
