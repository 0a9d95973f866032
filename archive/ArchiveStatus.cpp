/*
 * Turns the outcome of reading an archive into words for a report line, and reads archive bytes so
 * that each way of failing has its outcome. readBytes splits a failed read in two: a refusal by
 * the system, whose error number it hands back, and a source that ends too soon, for which the
 * caller picks the status. A reader passes such details on in a StatusDetail to archiveStatusText,
 * which puts them into the reasons that need them and ignores them for the rest.
 */
#include "archive/ArchiveStatus.h"

#include "d88/ByteSource.h"

namespace {

// The ZIP methods that writers are known to use, by the names they go by.
const char* zipMethodName(std::uint16_t method)
{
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
        // A method with no name here, 0 and 8 among them, gives null, which zipMethodText has to
        // test before it joins the text.
        return nullptr;
    }
}

}  // namespace

std::string zipMethodText(std::uint16_t method)
{
    const char* name = zipMethodName(method);
    // The number is given in either case: 14 becomes "compression method 14 (LZMA)", 8 just
    // "compression method 8". The std::string around " (" is needed, as two char pointers cannot
    // be added.
    return "compression method " + std::to_string(method) + (name != nullptr ? std::string(" (") + name + ")" : "");
}

std::string archiveStatusText(ArchiveStatus status, const StatusDetail& detail)
{
    // There is no default, so a compiler that warns of unhandled enumerators can point out a
    // status added without its words.
    switch (status) {
    case ArchiveStatus::ok:
        return "read";
    case ArchiveStatus::end:
        return "no more members";
    case ArchiveStatus::readRefused:
        // The caller must have kept the error of the refused read in detail, since the status
        // alone does not say why.
        return refusalReason(detail.error);
    case ArchiveStatus::directoryUnreadable:
        return "directory cannot be read: the file ends before its size";
    case ArchiveStatus::noEndRecord:
        return "directory cannot be read: no end of central directory record";
    case ArchiveStatus::splitArchive:
        return "directory cannot be read: the archive is split over several disks";
    case ArchiveStatus::badZip64EndRecord:
        return "directory cannot be read: the ZIP64 end record is missing or damaged";
    case ArchiveStatus::directoryOutsideArchive:
        return "directory cannot be read: it lies outside the archive";
    case ArchiveStatus::badDirectoryHeader:
        return "directory cannot be read: a central directory header is damaged";
    case ArchiveStatus::badZip64Field:
        return "directory cannot be read: a ZIP64 extra field is too short";
    case ArchiveStatus::entryCountMismatch:
        return "directory cannot be read: it holds a number of entries other than its end record gives";
    case ArchiveStatus::headerUnreadable:
        return "header cannot be read: the file ends before its size";
    case ArchiveStatus::headerCutShort:
        return "header cannot be read: it is cut short by the end of the file";
    case ArchiveStatus::badHeaderChecksum:
        return "header cannot be read: its checksum does not match";
    case ArchiveStatus::badHeaderCrc:
        return "header cannot be read: its CRC-16 does not match";
    case ArchiveStatus::badHeader:
        return "header cannot be read: its sizes or extended headers are damaged";
    case ArchiveStatus::unsupportedLevel:
        // With a detail left at its defaults this would name level 0, so the reader has to pass
        // the level it met.
        return "header cannot be read: header level " + std::to_string(detail.level) + " is not read";
    case ArchiveStatus::dataPastEnd:
        return "header cannot be read: it claims more bytes than the file holds";
    case ArchiveStatus::noSuchMember:
        return "no such member";
    case ArchiveStatus::encrypted:
        return "encrypted";
    case ArchiveStatus::unsupportedMethod:
        // The method comes with its own wording, as lzhStatusText's "method -lh1-", so that one
        // sentence serves every format.
        return detail.method + " is not read";
    case ArchiveStatus::folder:
        return "a folder";
    case ArchiveStatus::largerThan4GiB:
        return "larger than 4 GiB";
    case ArchiveStatus::largerThan2GiB:
        return "larger than 2 GiB";
    case ArchiveStatus::badLocalHeader:
        return "local header missing or damaged";
    case ArchiveStatus::localHeaderMismatch:
        return "local header disagrees with the directory";
    case ArchiveStatus::dataOutsideArchive:
        return "data lies outside the archive's members";
    case ArchiveStatus::dataDescriptorMismatch:
        return "data descriptor disagrees with the directory";
    case ArchiveStatus::memberUnreadable:
        return "the archive ends before the member's data";
    case ArchiveStatus::storedSizeDiffersFromDirectory:
        return "stored size differs from the directory";
    case ArchiveStatus::storedSizeDiffersFromHeader:
        return "stored size differs from its header";
    case ArchiveStatus::badDeflateData:
        return "deflate data damaged";
    case ArchiveStatus::inflatedSizeMismatch:
        return "inflates to a size other than its header gives";
    case ArchiveStatus::badData:
        return "compressed data damaged";
    case ArchiveStatus::endsEarly:
        // LzhArchive::readStart gives this status too, when a member is smaller than the start
        // asked for.
        return "compressed data ends before the size its header gives";
    case ArchiveStatus::decodesLonger:
        return "decodes to more bytes than its header gives";
    case ArchiveStatus::crc32Mismatch:
        return "CRC-32 mismatch";
    case ArchiveStatus::crc16Mismatch:
        return "CRC-16 mismatch";
    case ArchiveStatus::overlappingMember:
        return "member overlaps another member";
    case ArchiveStatus::outOfMemory:
        return "too large for the memory at hand";
    }
    // Reached only by a value that is none of the enumerators, as each of those returns above.
    return "unknown outcome";
}

ArchiveStatus readBytes(ByteSource& source, std::uint64_t position, std::uint8_t* destination, std::size_t count,
                        ArchiveStatus shortRead, int& refusal)
{
    const ExactRead read = readExact(source, position, destination, count);
    // The refusal is tested first, so that it is not reported as an archive that ends early.
    // refusal is written only here; after a whole or short read it keeps its earlier value.
    if (read.error != 0) {
        refusal = read.error;
        return ArchiveStatus::readRefused;
    }
    return read.whole ? ArchiveStatus::ok : shortRead;
}
