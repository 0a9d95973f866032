/*
 * Turns the outcome of reading an archive or one of its members into a short English phrase, by a
 * single switch that keeps no state. The phrases start in lower case and have no full stop, so a
 * caller can set them after a name or inside a sentence.
 */
#include "zip/ZipStatus.h"

// Only the unsupportedMethod text uses method; for every other status its value is ignored.
std::string zipStatusText(ZipStatus status, std::uint16_t method)
{
    // There is no default label, so a compiler that checks enum switches can point out a status
    // added without a text.
    switch (status) {
    case ZipStatus::ok:
        return "read";
    case ZipStatus::directoryUnreadable:
        return "directory cannot be read: the file ends before its size";
    case ZipStatus::noEndRecord:
        return "directory cannot be read: no end of central directory record";
    case ZipStatus::splitArchive:
        return "directory cannot be read: the archive is split over several disks";
    case ZipStatus::badZip64EndRecord:
        return "directory cannot be read: the ZIP64 end record is missing or damaged";
    case ZipStatus::directoryOutsideArchive:
        return "directory cannot be read: it lies outside the archive";
    case ZipStatus::badDirectoryHeader:
        return "directory cannot be read: a central directory header is damaged";
    case ZipStatus::badZip64Field:
        return "directory cannot be read: a ZIP64 extra field is too short";
    case ZipStatus::entryCountMismatch:
        return "directory cannot be read: it holds a number of entries other than its end record gives";
    case ZipStatus::noSuchMember:
        return "no such member";
    case ZipStatus::encrypted:
        return "encrypted";
    case ZipStatus::unsupportedMethod:
        // The 16-bit method is promoted to int and printed in decimal, not as a character: 12
        // gives "compression method 12 not supported".
        return "compression method " + std::to_string(method) + " not supported";
    case ZipStatus::tooLarge:
        return "larger than 4 GiB";
    case ZipStatus::badLocalHeader:
        return "local header missing or damaged";
    case ZipStatus::localHeaderMismatch:
        return "local header disagrees with the directory";
    case ZipStatus::dataOutsideArchive:
        return "data lies outside the archive's members";
    case ZipStatus::dataDescriptorMismatch:
        return "data descriptor disagrees with the directory";
    case ZipStatus::memberUnreadable:
        return "the archive ends before the member's data";
    case ZipStatus::storedSizeMismatch:
        return "stored size differs from the directory";
    case ZipStatus::badDeflateData:
        return "deflate data damaged";
    case ZipStatus::inflatedSizeMismatch:
        return "inflates to a size other than its header gives";
    case ZipStatus::crcMismatch:
        return "CRC-32 mismatch";
    }
    // Reached only by a value that matches no case, such as an integer cast to ZipStatus; without
    // this return, such a call would run off the function's end, which is undefined behaviour.
    return "unknown outcome";
}
