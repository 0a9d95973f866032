/*
 * Turns the outcome of reading a ZIP archive into the short reason that goes on a report line. The
 * status alone picks the text in nearly every case. Two cases need an argument more: an
 * unsupported method is given by its number and, where methodName knows one, its name, and a
 * refused read is worded from the errno value. Nothing here keeps state or ends the text with a
 * line break, so the caller places it in a line of its own.
 */
#include "archive/ZipStatus.h"

#include "d88/ByteSource.h"

namespace {

// The methods that writers are known to use, by the names they go by.
const char* methodName(std::uint16_t method)
{
    // Methods 0 and 8, stored and deflate, have no case, so they give nullptr just as an unknown
    // number does. The caller must test for it before making a string of the result.
    switch (method) {
    case 1:
        return "shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
        return "reduced";
    case 6:
        return "imploded";
    case 9:
        return "deflate64";
    case 10:
        return "PKWARE DCL imploded";
    case 12:
        return "bzip2";
    case 14:
        return "LZMA";
    case 16:
        return "IBM z/OS CMPSC";
    case 18:
        return "IBM TERSE";
    case 19:
        return "IBM LZ77";
    case 20:
    case 93:
        return "Zstandard";
    case 94:
        return "MP3";
    case 95:
        return "XZ";
    case 96:
        return "JPEG";
    case 97:
        return "WavPack";
    case 98:
        return "PPMd";
    case 99:
        return "AES";
    default:
        return nullptr;
    }
}

}  // namespace

std::string zipStatusText(ZipStatus status, std::uint16_t method, int error)
{
    // There is no default case, so that a compiler that checks enum switches can point out a
    // status added without a text.
    switch (status) {
    case ZipStatus::ok:
        return "read";
    case ZipStatus::readRefused:
        return refusalReason(error);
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
    {
        // The braces give name a scope of its own: without them the later case labels would jump
        // past its initialisation, which C++ does not allow.
        const char* name = methodName(method);
        // Method 7 has no name and gives "compression method 7 is not read". The std::string
        // around " (" is needed because two character pointers cannot be added.
        return "compression method " + std::to_string(method) + (name != nullptr ? std::string(" (") + name + ")" : "") +
               " is not read";
    }
    case ZipStatus::tooLarge:
        // The limit is written out in words, so it has to change together with
        // ZipArchive::largestMember.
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
    case ZipStatus::overlappingMember:
        return "member overlaps another member";
    case ZipStatus::outOfMemory:
        return "too large for the memory at hand";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "unknown outcome";
}
