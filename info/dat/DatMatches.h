#pragma once

#include <string>
#include <vector>

#include "info/dat/DatList.h"

// How bytes agree with a list's entry: every hash the entry gives (size,
// CRC-32, SHA-1) is theirs, or would be with the disk's write-protect byte
// set the other way (0x00 and 0x10 swapped), as two dumps of one disk
// often differ.
enum class DatMatchHow { exact, writeProtect };

// An entry the bytes agree with, and the list that holds it.
struct DatMatch {
    std::string list;
    DatEntry entry;
    DatMatchHow how = DatMatchHow::exact;
};

// An entry that one hash of the bytes finds (their SHA-1, or their size and
// CRC-32) and another contradicts: no match. Which of the entry's hashes
// are not the bytes'.
struct DatDisagreement {
    std::string list;
    DatEntry entry;
    bool size = false;
    bool crc32 = false;
    bool sha1 = false;
};

// What the lists say of one run of bytes: the whole file, or one disk.
struct DatMatches {
    std::vector<DatMatch> matches;
    std::vector<DatDisagreement> disagreements;
};

// The whole file's matches, and each disk's over its own bytes, one for
// every disk of the facts in their order; a list that holds each disk of
// a set as a file of its own is matched disk by disk. Bytes without
// hashes (not asked for, or a read refused) match nothing. A disk that
// matches nothing as it is is matched with its other protection's
// hashes, when the facts hold them (FactsWanted::otherProtectionHashes);
// only an entry that agrees in every hash is told of then. A disk that
// takes the whole file is matched as the file is too.
struct ImageMatches {
    DatMatches file;
    std::vector<DatMatches> disks;
};
