/*
 * Turns an outcome code of the LZH reader into the words of a report line, through one switch that
 * keeps no state, so the caller must hand over whatever detail the code needs.
 */
#include "archive/LzhStatus.h"

#include "d88/ByteSource.h"

// The detail arguments are put in unchecked: unsupportedLevel with level 3 gives "header cannot be
// read: header level 3 is not read", while a level left at its default would be reported as 0.
std::string lzhStatusText(LzhStatus status, const std::string& method, int level, int error)
{
    // Every enumerator has its case and there is no default, so a compiler that warns of unhandled
    // enumerators can point here when one is added.
    switch (status) {
    case LzhStatus::ok:
        return "read";
    case LzhStatus::readRefused:
        return refusalReason(error);
    case LzhStatus::end:
        return "no more members";
    case LzhStatus::headerUnreadable:
        return "header cannot be read: the file ends before its size";
    case LzhStatus::headerCutShort:
        return "header cannot be read: it is cut short by the end of the file";
    case LzhStatus::badHeaderChecksum:
        return "header cannot be read: its checksum does not match";
    case LzhStatus::badHeaderCrc:
        return "header cannot be read: its CRC-16 does not match";
    case LzhStatus::badHeader:
        return "header cannot be read: its sizes or extended headers are damaged";
    case LzhStatus::unsupportedLevel:
        return "header cannot be read: header level " + std::to_string(level) + " is not read";
    case LzhStatus::dataPastEnd:
        return "header cannot be read: it claims more bytes than the file holds";
    case LzhStatus::unsupportedMethod:
        return "method " + method + " is not read";
    case LzhStatus::folder:
        return "a folder";
    case LzhStatus::tooLarge:
        return "larger than 2 GiB";
    case LzhStatus::outOfMemory:
        return "too large for the memory at hand";
    case LzhStatus::memberUnreadable:
        return "the archive ends before the member's data";
    case LzhStatus::storedSizeMismatch:
        return "stored size differs from its header";
    case LzhStatus::badData:
        return "compressed data damaged";
    case LzhStatus::endsEarly:
        return "compressed data ends before the size its header gives";
    case LzhStatus::decodesLonger:
        return "decodes to more bytes than its header gives";
    case LzhStatus::crcMismatch:
        return "CRC-16 mismatch";
    }
    // Reached only by a value that is no enumerator, such as a cast integer; without it the
    // function would end without returning, which is undefined behaviour.
    return "unknown outcome";
}
