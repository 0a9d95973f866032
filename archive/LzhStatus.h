#pragma once

#include <string>

// The outcome of reading an LZH archive's next header or one of its members.
// Each failure has a code of its own and a short reason for a report line,
// in the words the ZIP reader's lines use where the fault is the same.
enum class LzhStatus {
    ok,
    // The system refused a read of the archive: LzhArchive::readError says why.
    readRefused,
    // The headers (LzhArchive::next).
    end,                  // no member follows: the archive's end
    headerUnreadable,     // the file gave fewer bytes than its size promised
    headerCutShort,
    badHeaderChecksum,
    badHeaderCrc,
    badHeader,
    unsupportedLevel,
    dataPastEnd,
    // A member (LzhArchive::read).
    unsupportedMethod,
    folder,
    tooLarge,
    outOfMemory,
    memberUnreadable,
    storedSizeMismatch,
    badData,
    endsEarly,
    decodesLonger,
    crcMismatch,
};

// The reason, for a report line: "CRC-16 mismatch", "header cannot be read:
// its checksum does not match". The method is used by unsupportedMethod
// alone ("method -lh1- is not read"), the level by unsupportedLevel alone,
// the error (an errno value) by readRefused alone ("input/output error").
std::string lzhStatusText(LzhStatus status, const std::string& method = std::string(), int level = 0, int error = 0);
