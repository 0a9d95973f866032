#pragma once

#include <cstdint>
#include <string>

#include "d88/D88Image.h"
#include "d88/DiskHeader.h"
#include "info/facts/CutOutcome.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"

// What d88info tells of one disk of an image: its place and header, what
// d88cut makes of it and, for a Disk A, how each of its cuts goes.
struct DiskFacts {
    std::int32_t index = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    unsigned mediaType = 0;
    char name[DiskHeader::nameLength + 1] = {};
    DiskKind kind = DiskKind::noBootSector;
    // The boot sector's first byte, unless there is no readable boot sector;
    // then why not, when the problems are asked for.
    unsigned bootByte = 0;
    std::string bootProblem;
    std::int32_t cutCount = 0;
    CutOutcome cuts[maxDiskACuts];
};

// Makes disk index of the open image the reader's current disk, as d88cut's
// disk loop does, and tells its facts; buffer is transferBufferSize bytes.
// withProblems tells why the boot sector or a cut cannot be read (the
// texts bootProblem and problem), which a report that shows no such text
// need not pay for.
DiskFacts describeDisk(D88Image& reader, std::int32_t index, std::uint8_t* buffer, bool withProblems);
