#pragma once

#include <cstdint>
#include <string>

// The outcome of reading an archive's directory or one of its members. Each
// failure has a code of its own and a short reason for a report line.
enum class ZipStatus {
    ok,
    // The system refused a read of the archive: ZipArchive::readError says why.
    readRefused,
    // The directory (ZipArchive::open).
    directoryUnreadable,  // the file gave fewer bytes than its size promised
    noEndRecord,
    splitArchive,
    badZip64EndRecord,
    directoryOutsideArchive,
    badDirectoryHeader,
    badZip64Field,
    entryCountMismatch,
    // A member (ZipArchive::read).
    noSuchMember,
    encrypted,
    unsupportedMethod,
    tooLarge,
    badLocalHeader,
    localHeaderMismatch,
    dataOutsideArchive,
    dataDescriptorMismatch,
    memberUnreadable,
    storedSizeMismatch,
    badDeflateData,
    inflatedSizeMismatch,
    crcMismatch,
    overlappingMember,
    outOfMemory,
};

// The reason, for a report line: "CRC-32 mismatch", "directory cannot be
// read: no end of central directory record". The method is used by
// unsupportedMethod alone, named where it is known: "compression method 12
// (bzip2) is not read". The error, an errno value, is used by readRefused
// alone: "input/output error".
std::string zipStatusText(ZipStatus status, std::uint16_t method = 0, int error = 0);
