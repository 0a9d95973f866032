#pragma once

#include <cstdint>
#include <string>

#include "d88/D88Image.h"
#include "d88/SectorPosition.h"
#include "info/facts/CutState.h"
#include "rules/CutTable.h"

// One cut of a Disk A as d88cut would make it on the current disk.
struct CutOutcome {
    CutRequest cut = {};
    CutState state = CutState::complete;
    // The bytes of the run that readRun delivered.
    std::int32_t completed = 0;
    // Unless complete: the sector that stopped the run, and, when asked for,
    // why it cannot be read.
    SectorPosition stop;
    std::string problem;
};

// Reads the run of cut with the very call d88cut's cutFile makes, into
// buffer (transferBufferSize bytes). The disk must have been recognised as
// Disk A, so that its sector range is the one d88cut reads it with. Only
// withProblem tells the problem, which costs a read of the stopping sector.
CutOutcome tryCut(D88Image& reader, std::uint8_t* buffer, const CutRequest& cut, bool withProblem);
