/*
 * Selects one disk and gathers its header values, its kind and, for a Disk A, the outcome of each
 * cut, all through one shared buffer.
 */
#include "info/facts/DiskFacts.h"

#include "info/report/Describe.h"
#include "rules/Recognition.h"

DiskFacts describeDisk(D88Image& reader, std::int32_t index, std::uint8_t* buffer, bool withProblems)
{
    DiskFacts facts;
    facts.index = index;
    facts.kind = recogniseDisk(reader, index, buffer);
    facts.offset = static_cast<std::uint32_t>(reader.diskOffsetAt(index));
    // This and the calls below answer for the current disk, so recogniseDisk must have run first.
    facts.size = static_cast<std::uint32_t>(reader.currentDiskSize());
    facts.mediaType = static_cast<unsigned>(reader.mediaType() & 0xFF);
    const char* name = reader.diskName();
    // The array is zeroed and one longer than nameLength, so the name stays terminated.
    for (int i = 0; i < DiskHeader::nameLength && name[i] != 0; ++i) {
        facts.name[i] = name[i];
    }
    if (facts.kind == DiskKind::noBootSector) {
        if (withProblems) {
            facts.bootProblem = whyUnreadable(reader, buffer, {0, 0, 0, 1}, 1, bootSectorSize);
        }
        return facts;
    }
    // Taken before the cuts, which read into the same buffer.
    facts.bootByte = buffer[0];
    if (facts.kind == DiskKind::diskA) {
        CutRequest cuts[maxDiskACuts];
        facts.cutCount = listDiskACuts(cuts);
        for (std::int32_t i = 0; i < facts.cutCount; ++i) {
            facts.cuts[i] = tryCut(reader, buffer, cuts[i], withProblems);
        }
    }
    return facts;
}
