#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "d88/ByteSource.h"

// The outcome of reading an archive, of any format: its directory or its
// next header, or one of its members. Each failure has a code of its own
// and a short reason for a report line, worded once for every format.
enum class ArchiveStatus {
    ok,
    // No member follows: the archive's end.
    end,
    // The system refused a read of the archive: the archive's readError
    // says why.
    readRefused,
    // A ZIP archive's directory (ZipArchive::open).
    directoryUnreadable,  // the file gave fewer bytes than its size promised
    noEndRecord,
    splitArchive,
    badZip64EndRecord,
    directoryOutsideArchive,
    badDirectoryHeader,
    badZip64Field,
    entryCountMismatch,
    // An LZH archive's next header (LzhArchive::next).
    headerUnreadable,  // the file gave fewer bytes than its size promised
    headerCutShort,
    badHeaderChecksum,
    badHeaderCrc,
    badHeader,
    unsupportedLevel,
    dataPastEnd,
    // A member.
    noSuchMember,
    encrypted,
    unsupportedMethod,
    folder,
    largerThan4GiB,
    largerThan2GiB,
    badLocalHeader,
    localHeaderMismatch,
    dataOutsideArchive,
    dataDescriptorMismatch,
    memberUnreadable,
    storedSizeDiffersFromDirectory,
    storedSizeDiffersFromHeader,
    badDeflateData,
    inflatedSizeMismatch,
    badData,
    endsEarly,
    decodesLonger,
    crc32Mismatch,
    crc16Mismatch,
    overlappingMember,
    outOfMemory,
};

// What a reason names besides its status, as the archive gives it.
struct StatusDetail {
    // For unsupportedMethod: the method as its format names it,
    // "compression method 14 (LZMA)", "method -lh1-".
    std::string method;
    // For unsupportedLevel: the header's level.
    int level = 0;
    // For readRefused: the system's reason, an errno value.
    int error = 0;
};

// The reason, for a report line: "CRC-32 mismatch", "directory cannot be
// read: no end of central directory record", "header cannot be read: its
// checksum does not match", "input/output error".
std::string archiveStatusText(ArchiveStatus status, const StatusDetail& detail = {});

// A ZIP method as the reasons name it, by the name writers know it by where
// there is one: "compression method 12 (bzip2)", "compression method 7".
std::string zipMethodText(std::uint16_t method);

// Reads count bytes of an archive from position on, for every format's
// reader: ok when they all arrived, readRefused when the system refused the
// read (its reason kept in refusal), else shortRead, the status of an
// archive that ends before them.
ArchiveStatus readBytes(ByteSource& source, std::uint64_t position, std::uint8_t* destination, std::size_t count,
                        ArchiveStatus shortRead, int& refusal);
