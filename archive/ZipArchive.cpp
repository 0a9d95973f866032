#include "archive/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "archive/Inflater.h"
#include "archive/MemberRoom.h"
#include "archive/ZipRecords.h"
#include "d88/ByteOrder.h"

namespace {

constexpr std::size_t largestComment = 0xFFFF;

constexpr std::uint32_t maxed32 = 0xFFFFFFFF;
constexpr std::uint16_t maxed16 = 0xFFFF;

constexpr std::uint16_t stored = 0;
constexpr std::uint16_t deflated = 8;

// The flags a local header must share with the directory: encryption (bits 0
// and 6) and the data descriptor (bit 3).
constexpr std::uint16_t sharedFlags = 0x0049;
constexpr std::uint16_t utf8NameFlag = 0x0800;

// A central directory header with its name, extra field and comment is at
// most this long; the directory is read through a window that holds one.
constexpr std::size_t directoryWindowSize = std::size_t{256} * 1024;
constexpr std::size_t inputChunkSize = std::size_t{64} * 1024;
// The start of a member is inflated from smaller pieces: a few bytes of
// output take little input, and entries that share one member's data each
// cost no more than this.
constexpr std::size_t startChunkSize = 4096;

// The extra fields of a header: id, size, data, one after another. A field
// that does not fit ends the walk; what follows it is not read.
template <typename Visit>
void walkExtra(const std::uint8_t* extra, std::size_t size, Visit visit)
{
    std::size_t at = 0;
    while (size - at >= ExtraField::headerSize) {
        const std::uint8_t* field = extra + at;
        const std::uint16_t id = readLe16(field + ExtraField::idAt);
        const std::size_t length = readLe16(field + ExtraField::dataSizeAt);
        if (length > size - at - ExtraField::headerSize) {
            return;
        }
        visit(id, field + ExtraField::headerSize, length);
        at += ExtraField::headerSize + length;
    }
}

// The values a ZIP64 extra field holds, each only where the header's own
// field is maxed out, in this order.
struct Zip64Values {
    std::uint64_t uncompressedSize;
    std::uint64_t compressedSize;
    std::uint64_t localHeaderOffset;
    std::uint32_t disk;
};

// Takes the maxed fields of values from a ZIP64 field's data; false when the
// data is too short for them.
bool takeZip64(const std::uint8_t* data, std::size_t length, Zip64Values& values, bool withOffsetAndDisk)
{
    std::size_t at = 0;
    const auto take64 = [&](std::uint64_t& value) {
        if (value != maxed32) {
            return true;
        }
        if (length - at < 8) {
            return false;
        }
        value = readLe64(data + at);
        at += 8;
        return true;
    };
    if (!take64(values.uncompressedSize) || !take64(values.compressedSize)) {
        return false;
    }
    if (!withOffsetAndDisk) {
        return true;
    }
    if (!take64(values.localHeaderOffset)) {
        return false;
    }
    if (values.disk == maxed16) {
        if (length - at < 4) {
            return false;
        }
        values.disk = readLe32(data + at);
    }
    return true;
}

// What an end record, with the ZIP64 end record where there is one, says of
// the directory.
struct EndValues {
    std::uint32_t disk;
    std::uint32_t directoryDisk;
    std::uint64_t entriesHere;
    std::uint64_t count;
    std::uint64_t directorySize;
    std::uint64_t directoryOffset;
    // Where the directory and the records after it end: at the ZIP64 end
    // record, or else at the end record.
    std::uint64_t limit;
    // The values are the ZIP64 end record's.
    bool zip64;
};

// The end record at endPosition (ZipRecords.h), and the ZIP64 end record
// where its locator stands just before it.
ArchiveStatus readEndRecord(ByteSource& source, const std::uint8_t* end, std::uint64_t endPosition, EndValues& values,
                        int& refusal)
{
    const EndRecord record = EndRecord::decode(end);
    values = {record.disk,          record.directoryDisk,   record.entriesHere, record.entries,
              record.directorySize, record.directoryOffset, endPosition,        false};
    std::uint8_t locatorBytes[Zip64Locator::size];
    if (endPosition < Zip64Locator::size) {
        return ArchiveStatus::ok;
    }
    // No locator there: no ZIP64 end record either.
    const std::uint64_t locatorPosition = endPosition - Zip64Locator::size;
    const ArchiveStatus locatorRead = readBytes(source, locatorPosition, locatorBytes, sizeof locatorBytes,
                                                ArchiveStatus::noEndRecord, refusal);
    if (locatorRead == ArchiveStatus::readRefused) {
        return locatorRead;
    }
    if (locatorRead != ArchiveStatus::ok || !Zip64Locator::hasSignature(locatorBytes)) {
        return ArchiveStatus::ok;
    }
    const Zip64Locator locator = Zip64Locator::decode(locatorBytes);
    if (locator.recordDisk != 0 || locator.diskCount > 1) {
        return ArchiveStatus::splitArchive;
    }
    const std::uint64_t recordPosition = locator.recordOffset;
    std::uint8_t recordBytes[Zip64EndRecord::size];
    if (recordPosition > locatorPosition || locatorPosition - recordPosition < Zip64EndRecord::size) {
        return ArchiveStatus::badZip64EndRecord;
    }
    const ArchiveStatus recordRead = readBytes(source, recordPosition, recordBytes, sizeof recordBytes,
                                               ArchiveStatus::badZip64EndRecord, refusal);
    if (recordRead != ArchiveStatus::ok) {
        return recordRead;
    }
    const Zip64EndRecord zip64 = Zip64EndRecord::decode(recordBytes);
    if (!Zip64EndRecord::hasSignature(recordBytes) || zip64.restSize < Zip64EndRecord::size - Zip64EndRecord::uncounted ||
        zip64.restSize > locatorPosition - recordPosition - Zip64EndRecord::uncounted) {
        return ArchiveStatus::badZip64EndRecord;
    }
    values = {zip64.disk,          zip64.directoryDisk,   zip64.entriesHere, zip64.entries,
              zip64.directorySize, zip64.directoryOffset, recordPosition,    true};
    return ArchiveStatus::ok;
}

// Where the directory lies, by what the end record says and where it is
// found: just before the records after it, at the offset it gives, or, with
// bytes before the archive (a self-extracting program, say), further on by
// their count. That count is taken only where a central header starts there
// and the local header that its first entry names starts its count further
// on too. The shift is nullopt where the directory is not found either way,
// or where the system refused a read, whose reason is kept in refusal.
std::optional<std::uint64_t> directoryShift(ByteSource& source, const EndValues& values, int& refusal)
{
    if (values.directorySize > values.limit) {
        return std::nullopt;
    }
    const std::uint64_t found = values.limit - values.directorySize;
    if (found == values.directoryOffset) {
        return 0;
    }
    if (found < values.directoryOffset || values.count == 0 || values.directorySize < CentralHeader::size) {
        return std::nullopt;
    }
    const std::uint64_t shift = found - values.directoryOffset;
    std::uint8_t header[CentralHeader::size];
    if (readBytes(source, found, header, sizeof header, ArchiveStatus::noEndRecord, refusal) != ArchiveStatus::ok ||
        !CentralHeader::hasSignature(header)) {
        return std::nullopt;
    }
    const std::uint32_t localOffset = CentralHeader::decode(header).localHeaderOffset;
    std::uint8_t local[4];
    if (localOffset == maxed32 ||
        readBytes(source, localOffset + shift, local, sizeof local, ArchiveStatus::noEndRecord, refusal) !=
            ArchiveStatus::ok ||
        !LocalHeader::hasSignature(local)) {
        return std::nullopt;
    }
    return shift;
}

}  // namespace

// The end record is searched for from the archive's end back, among the
// signatures whose comment fits in the archive (bytes may follow it). The
// first whose directory is found where it says, or where it says shifted by
// bytes before the archive, is taken; a comment that holds what looks like
// an end record does not match that way. Where none matches, the last is
// taken. The whole directory is read once here, and no entry kept: next()
// reads each again when it is wanted.
ArchiveStatus ZipArchive::open(ByteSource& archive)
{
    source = &archive;
    endComment.clear();
    directoryStart = 0;
    directorySize = 0;
    entryCount = 0;
    shift = 0;
    nextEntry = 0;
    nextPosition = 0;
    windowFilled = 0;
    spans.clear();
    refusal = 0;

    const auto size = static_cast<std::uint64_t>(archive.size());
    if (size < EndRecord::size) {
        return ArchiveStatus::noEndRecord;
    }
    const auto tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, EndRecord::size + largestComment));
    const std::uint64_t tailStart = size - tailSize;
    std::vector<std::uint8_t> tail(tailSize);
    const ArchiveStatus tailRead =
        readBytes(archive, tailStart, tail.data(), tailSize, ArchiveStatus::directoryUnreadable, refusal);
    if (tailRead != ArchiveStatus::ok) {
        return tailRead;
    }
    std::optional<std::size_t> chosen;
    EndValues values{};
    std::optional<std::uint64_t> found;
    ArchiveStatus status = ArchiveStatus::ok;
    for (std::size_t at = tailSize - EndRecord::size + 1; at-- > 0;) {
        if (!EndRecord::hasSignature(tail.data() + at) ||
            at + EndRecord::size + EndRecord::decode(tail.data() + at).commentLength > tailSize) {
            continue;
        }
        EndValues candidate{};
        const ArchiveStatus recordStatus = readEndRecord(archive, tail.data() + at, tailStart + at, candidate, refusal);
        const std::optional<std::uint64_t> candidateShift =
            recordStatus == ArchiveStatus::ok ? directoryShift(archive, candidate, refusal) : std::nullopt;
        // A refused read says nothing of the candidate: the archive is not read.
        if (refusal != 0) {
            return ArchiveStatus::readRefused;
        }
        if (!chosen || candidateShift) {
            chosen = at;
            values = candidate;
            found = candidateShift;
            status = recordStatus;
        }
        if (candidateShift) {
            break;
        }
    }
    if (!chosen) {
        return ArchiveStatus::noEndRecord;
    }
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (values.disk != 0 || values.directoryDisk != 0 || values.entriesHere != values.count) {
        return ArchiveStatus::splitArchive;
    }
    shift = found.value_or(0);
    const std::uint64_t start = values.directoryOffset + shift;
    if (values.directoryOffset > values.limit - shift || values.directorySize > values.limit - start) {
        return ArchiveStatus::directoryOutsideArchive;
    }
    // Every entry takes a header's fixed part: more cannot be there.
    if (values.count > values.directorySize / CentralHeader::size) {
        return ArchiveStatus::entryCountMismatch;
    }
    directoryStart = start;
    directorySize = values.directorySize;
    if (window.size() < std::min<std::uint64_t>(directorySize, directoryWindowSize)) {
        window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(directorySize, directoryWindowSize)));
    }
    // Old writers wrote the count of a directory of 65,536 entries or more
    // modulo 65,536, and no ZIP64 record: where the directory lies where its
    // end record says, it is read to its end and the count taken modulo.
    const bool countModulo = !values.zip64 && found.has_value();
    std::uint64_t counted = 0;
    std::uint64_t position = directoryStart;
    const std::uint64_t directoryEnd = directoryStart + directorySize;
    ZipMember member;
    while (position < directoryEnd) {
        if ((counted == values.count && !countModulo) || directoryEnd - position < CentralHeader::size) {
            status = ArchiveStatus::entryCountMismatch;
            break;
        }
        status = readEntry(position, member);
        if (status != ArchiveStatus::ok) {
            break;
        }
        ++counted;
    }
    if (status == ArchiveStatus::ok && counted != values.count && !(countModulo && counted % 0x10000 == values.count)) {
        status = ArchiveStatus::entryCountMismatch;
    }
    if (status != ArchiveStatus::ok) {
        directoryStart = 0;
        directorySize = 0;
        shift = 0;
        return status;
    }
    entryCount = counted;
    nextPosition = directoryStart;
    const std::uint8_t* end = tail.data() + *chosen;
    endComment.assign(reinterpret_cast<const char*>(end + EndRecord::size), EndRecord::decode(end).commentLength);
    return ArchiveStatus::ok;
}

void ZipArchive::rewind()
{
    nextEntry = 0;
    nextPosition = directoryStart;
}

bool ZipArchive::next(ZipMember& member) { return advance(member) == ArchiveStatus::ok; }

// An entry that does not read ends the walk of the directory.
ArchiveStatus ZipArchive::advance(ZipMember& member)
{
    if (nextEntry >= entryCount) {
        return ArchiveStatus::end;
    }
    const ArchiveStatus status = readEntry(nextPosition, member);
    if (status != ArchiveStatus::ok) {
        nextEntry = entryCount;
        return status;
    }
    ++nextEntry;
    return ArchiveStatus::ok;
}

ArchiveStatus ZipArchive::nextMember(ArchiveMember& member)
{
    const ArchiveStatus status = advance(current);
    if (status == ArchiveStatus::ok) {
        member.rawName = current.rawName;
        member.utf8Flag = current.utf8Flag;
        member.unicodePath = current.unicodePath;
        member.size = current.uncompressedSize;
        member.folder = false;
    }
    return status;
}

ArchiveStatus ZipArchive::readMember(std::vector<std::uint8_t>& bytes) { return read(current, bytes); }

ArchiveStatus ZipArchive::readMemberStart(std::uint8_t* destination, std::size_t count)
{
    return readStart(current, destination, count);
}

std::string ZipArchive::reason(ArchiveStatus status) const { return zipStatusText(status, current.method, refusal); }

// The bytes from position to position + need, which lie in the directory,
// through the window, into bytes: ok, or why they cannot be read.
ArchiveStatus ZipArchive::directoryBytes(std::uint64_t position, std::size_t need, const std::uint8_t*& bytes)
{
    if (position < windowStart || position - windowStart + need > windowFilled) {
        windowStart = position;
        windowFilled =
            static_cast<std::size_t>(std::min<std::uint64_t>(window.size(), directoryStart + directorySize - position));
        const ArchiveStatus status =
            readBytes(*source, position, window.data(), windowFilled, ArchiveStatus::directoryUnreadable, refusal);
        if (status != ArchiveStatus::ok) {
            windowFilled = 0;
            return status;
        }
    }
    bytes = window.data() + (position - windowStart);
    return ArchiveStatus::ok;
}

// Reads the entry at position (a central directory header, ZipRecords.h),
// which lies in the directory with a header's fixed part after it, into
// member, and moves position past it.
ArchiveStatus ZipArchive::readEntry(std::uint64_t& position, ZipMember& member)
{
    const std::uint64_t directoryEnd = directoryStart + directorySize;
    const std::uint8_t* raw = nullptr;
    ArchiveStatus status = directoryBytes(position, CentralHeader::size, raw);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (!CentralHeader::hasSignature(raw)) {
        return ArchiveStatus::badDirectoryHeader;
    }
    const CentralHeader header = CentralHeader::decode(raw);
    const std::size_t whole = header.wholeSize();
    if (whole > directoryEnd - position) {
        return ArchiveStatus::badDirectoryHeader;
    }
    status = directoryBytes(position, whole, raw);
    if (status != ArchiveStatus::ok) {
        return status;
    }

    const std::uint8_t* name = raw + CentralHeader::size;
    member.flags = header.flags;
    member.method = header.method;
    member.crc32 = header.crc32;
    member.utf8Flag = (member.flags & utf8NameFlag) != 0;
    member.rawName.assign(reinterpret_cast<const char*>(name), header.nameLength);
    member.unicodePath.reset();
    Zip64Values values{header.uncompressedSize, header.compressedSize, header.localHeaderOffset, header.disk};
    bool zip64Short = false;
    walkExtra(name + header.nameLength, header.extraLength,
              [&](std::uint16_t id, const std::uint8_t* data, std::size_t length) {
                  if (id == Zip64Field::id) {
                      zip64Short = zip64Short || !takeZip64(data, length, values, true);
                  } else if (id == UnicodePathField::id && length >= UnicodePathField::nameAt &&
                             data[UnicodePathField::versionAt] == UnicodePathField::version &&
                             readLe32(data + UnicodePathField::nameCrcAt) == crc32Of(0, name, header.nameLength)) {
                      member.unicodePath.emplace(reinterpret_cast<const char*>(data + UnicodePathField::nameAt),
                                                 length - UnicodePathField::nameAt);
                  }
              });
    if (zip64Short) {
        return ArchiveStatus::badZip64Field;
    }
    if (values.disk != 0) {
        return ArchiveStatus::splitArchive;
    }
    member.uncompressedSize = values.uncompressedSize;
    member.compressedSize = values.compressedSize;
    // An offset that the shift would carry past every position stays one
    // that no local header has.
    member.localHeaderOffset = values.localHeaderOffset > ~shift ? ~std::uint64_t{0} : values.localHeaderOffset + shift;
    position += whole;
    return ArchiveStatus::ok;
}

// The member's local header (ZipRecords.h), which says where its data
// start. Where its bit 3 is clear, the CRC-32 and the sizes must be the
// directory's too; where it is set, the data descriptor after the data must
// give them.
ArchiveStatus ZipArchive::findData(const ZipMember& member, std::uint64_t& dataStart)
{
    const std::uint64_t offset = member.localHeaderOffset;
    std::uint8_t raw[LocalHeader::size];
    if (offset > directoryStart || directoryStart - offset < LocalHeader::size) {
        return ArchiveStatus::badLocalHeader;
    }
    ArchiveStatus status = readBytes(*source, offset, raw, sizeof raw, ArchiveStatus::memberUnreadable, refusal);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    const LocalHeader header = LocalHeader::decode(raw);
    const std::size_t nameLength = header.nameLength;
    const std::size_t extraLength = header.extraLength;
    if (!LocalHeader::hasSignature(raw) || nameLength + extraLength > directoryStart - offset - LocalHeader::size) {
        return ArchiveStatus::badLocalHeader;
    }
    buffer.resize(std::max(inputChunkSize, nameLength + extraLength));
    status = readBytes(*source, offset + LocalHeader::size, buffer.data(), nameLength + extraLength,
                       ArchiveStatus::memberUnreadable, refusal);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (header.method != member.method || (header.flags & sharedFlags) != (member.flags & sharedFlags) ||
        nameLength != member.rawName.size() || std::memcmp(buffer.data(), member.rawName.data(), nameLength) != 0) {
        return ArchiveStatus::localHeaderMismatch;
    }
    Zip64Values values{header.uncompressedSize, header.compressedSize, 0, 0};
    bool zip64 = false;
    bool zip64Short = false;
    walkExtra(buffer.data() + nameLength, extraLength, [&](std::uint16_t id, const std::uint8_t* data, std::size_t length) {
        if (id != Zip64Field::id) {
            return;
        }
        zip64 = true;
        if (length >= Zip64Field::bothSizes) {
            values.uncompressedSize = values.uncompressedSize == maxed32 ? readLe64(data + Zip64Field::uncompressedSizeAt)
                                                                         : values.uncompressedSize;
            values.compressedSize =
                values.compressedSize == maxed32 ? readLe64(data + Zip64Field::compressedSizeAt) : values.compressedSize;
        } else {
            zip64Short = zip64Short || !takeZip64(data, length, values, false);
        }
    });
    dataStart = offset + LocalHeader::size + nameLength + extraLength;
    if (member.compressedSize > directoryStart - dataStart) {
        return ArchiveStatus::dataOutsideArchive;
    }
    if (member.hasDataDescriptor()) {
        return checkDataDescriptor(member, dataStart + member.compressedSize, zip64);
    }
    if (zip64Short || header.crc32 != member.crc32 || values.compressedSize != member.compressedSize ||
        values.uncompressedSize != member.uncompressedSize) {
        return ArchiveStatus::localHeaderMismatch;
    }
    return ArchiveStatus::ok;
}

// The data descriptor (ZipRecords.h): writers differ in its signature and
// the width of its sizes, so every form is tried and the one that gives
// the directory's values is taken.
ArchiveStatus ZipArchive::checkDataDescriptor(const ZipMember& member, std::uint64_t position, bool zip64Sizes)
{
    std::uint8_t bytes[DataDescriptor::largest] = {};
    const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof bytes, directoryStart - position));
    const ArchiveStatus status = readBytes(*source, position, bytes, available, ArchiveStatus::memberUnreadable, refusal);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    for (const bool wide : {zip64Sizes, !zip64Sizes}) {
        for (const std::size_t skip : {DataDescriptor::signatureSize, std::size_t{0}}) {
            const std::size_t length = skip + (wide ? DataDescriptor::wideSize : DataDescriptor::narrowSize);
            if (length > available || (skip != 0 && readLe32(bytes) != DataDescriptor::signature)) {
                continue;
            }
            const DataDescriptor descriptor = DataDescriptor::decode(bytes + skip, wide);
            if (descriptor.crc32 == member.crc32 && descriptor.compressedSize == member.compressedSize &&
                descriptor.uncompressedSize == member.uncompressedSize) {
                return ArchiveStatus::ok;
            }
        }
    }
    return ArchiveStatus::dataDescriptorMismatch;
}

// What every read of a member checks before its data: that it can be read
// at all, and where its data start.
ArchiveStatus ZipArchive::findReadableData(const ZipMember& member, std::uint64_t& dataStart)
{
    if (source == nullptr || entryCount == 0) {
        return ArchiveStatus::noSuchMember;
    }
    if (member.encrypted()) {
        return ArchiveStatus::encrypted;
    }
    if (member.method != stored && member.method != deflated) {
        return ArchiveStatus::unsupportedMethod;
    }
    if (member.uncompressedSize > largestMember) {
        return ArchiveStatus::largerThan4GiB;
    }
    return findData(member, dataStart);
}

ArchiveStatus ZipArchive::readStart(const ZipMember& member, std::uint8_t* destination, std::size_t count)
{
    std::uint64_t dataStart = 0;
    const ArchiveStatus status = findReadableData(member, dataStart);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (member.uncompressedSize < count) {
        return ArchiveStatus::inflatedSizeMismatch;
    }
    if (member.method == stored) {
        return count <= member.compressedSize
                   ? readBytes(*source, dataStart, destination, count, ArchiveStatus::memberUnreadable, refusal)
                   : ArchiveStatus::memberUnreadable;
    }
    Inflater inflater;
    if (!inflater.begin()) {
        return ArchiveStatus::badDeflateData;
    }
    std::size_t produced = 0;
    std::uint64_t position = dataStart;
    std::uint64_t remaining = member.compressedSize;
    InflateStatus result = InflateStatus::going;
    while (produced < count && result == InflateStatus::going && remaining > 0) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, startChunkSize));
        const ArchiveStatus chunkRead =
            readBytes(*source, position, buffer.data(), chunk, ArchiveStatus::memberUnreadable, refusal);
        if (chunkRead != ArchiveStatus::ok) {
            return chunkRead;
        }
        position += chunk;
        remaining -= chunk;
        inflater.input(buffer.data(), chunk);
        // The output ends first, as a rule: what is not taken of the chunk
        // is not wanted.
        while (produced < count && inflater.inputLeft() > 0 && result == InflateStatus::going) {
            std::size_t written = 0;
            result = inflater.inflate(destination + produced, count - produced, written);
            produced += written;
        }
    }
    return produced == count ? ArchiveStatus::ok : ArchiveStatus::badDeflateData;
}

ArchiveStatus ZipArchive::read(const ZipMember& member, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::uint64_t dataStart = 0;
    ArchiveStatus status = findReadableData(member, dataStart);
    if (status == ArchiveStatus::ok && !claimSpan(member.localHeaderOffset, dataStart + member.compressedSize)) {
        status = ArchiveStatus::overlappingMember;
    }
    // A member too large for the memory at hand is refused as any other
    // fault is; the archive's other members still read.
    try {
        if (status == ArchiveStatus::ok && member.method == stored) {
            if (member.compressedSize != member.uncompressedSize) {
                status = ArchiveStatus::storedSizeDiffersFromDirectory;
            } else {
                startMemberRoom(bytes, member.uncompressedSize);
                bytes.resize(static_cast<std::size_t>(member.uncompressedSize));
                status =
                    readBytes(*source, dataStart, bytes.data(), bytes.size(), ArchiveStatus::memberUnreadable, refusal);
            }
        } else if (status == ArchiveStatus::ok) {
            status = inflateData(member, dataStart, bytes);
        }
    } catch (const std::bad_alloc&) {
        status = ArchiveStatus::outOfMemory;
    }
    if (status == ArchiveStatus::ok && crc32Of(0, bytes.data(), bytes.size()) != member.crc32) {
        status = ArchiveStatus::crc32Mismatch;
    }
    if (status != ArchiveStatus::ok) {
        bytes.clear();
    }
    return status;
}

// The spans read are kept joined where they touch, so that the members of
// an archive laid out one after another cost one span between them.
bool ZipArchive::claimSpan(std::uint64_t start, std::uint64_t end)
{
    auto after = spans.lower_bound(start);
    if (after != spans.end() && after->first < end) {
        return false;
    }
    if (after != spans.begin()) {
        const auto before = std::prev(after);
        if (before->second > start) {
            return false;
        }
        if (before->second == start) {
            start = before->first;
            spans.erase(before);
        }
    }
    if (after != spans.end() && after->first == end) {
        end = after->second;
        spans.erase(after);
    }
    spans.emplace(start, end);
    return true;
}

// Raw deflate (no zlib header) from the compressed bytes into bytes, which
// grow as output arrives (MemberRoom.h), up to one byte past the directory's
// size: a stream that gives that byte is a size mismatch, whatever it would
// go on to give.
ArchiveStatus ZipArchive::inflateData(const ZipMember& member, std::uint64_t dataStart, std::vector<std::uint8_t>& bytes)
{
    Inflater inflater;
    if (!inflater.begin()) {
        return ArchiveStatus::badDeflateData;
    }
    const std::uint64_t limit = member.uncompressedSize + 1;
    startMemberRoom(bytes, limit);
    std::uint64_t position = dataStart;
    std::uint64_t remaining = member.compressedSize;
    std::size_t produced = 0;
    ArchiveStatus status = ArchiveStatus::ok;
    for (;;) {
        if (produced > member.uncompressedSize) {
            status = ArchiveStatus::inflatedSizeMismatch;
            break;
        }
        if (inflater.inputLeft() == 0 && remaining > 0) {
            const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, inputChunkSize));
            status = readBytes(*source, position, buffer.data(), chunk, ArchiveStatus::memberUnreadable, refusal);
            if (status != ArchiveStatus::ok) {
                break;
            }
            inflater.input(buffer.data(), chunk);
            position += chunk;
            remaining -= chunk;
        }
        if (produced == bytes.size()) {
            // Reserved exactly, so that the capacity too stays within the limit.
            const std::size_t grownSize = grownMemberRoom(bytes.size(), limit, inputChunkSize);
            bytes.reserve(grownSize);
            bytes.resize(grownSize);
        }
        std::size_t written = 0;
        const InflateStatus result = inflater.inflate(bytes.data() + produced, bytes.size() - produced, written);
        produced += written;
        if (result == InflateStatus::ended) {
            if (produced != member.uncompressedSize) {
                status = ArchiveStatus::inflatedSizeMismatch;
            } else if (inflater.inputLeft() != 0 || remaining != 0) {
                // The stream ends before the compressed size does.
                status = ArchiveStatus::badDeflateData;
            }
            break;
        }
        // Stuck with output room left: the compressed bytes ran out before
        // the stream's end.
        if (result != InflateStatus::going) {
            status = ArchiveStatus::badDeflateData;
            break;
        }
    }
    bytes.resize(produced);
    return status;
}

std::string zipStatusText(ArchiveStatus status, std::uint16_t method, int error)
{
    return archiveStatusText(status, {zipMethodText(method), 0, error});
}

bool startsAsZip(ByteSource& source)
{
    std::uint8_t start[4] = {};
    if (source.readAt(0, start, sizeof start).count != sizeof start || start[0] != 'P' || start[1] != 'K') {
        return false;
    }
    return (start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6);
}

bool endsAsZip(ByteSource& source)
{
    const auto size = static_cast<std::uint64_t>(source.size());
    if (size < EndRecord::size || source.size() == ByteSource::unknownSize) {
        return false;
    }
    const auto tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, EndRecord::size + largestComment));
    std::vector<std::uint8_t> tail(tailSize);
    if (!readExact(source, size - tailSize, tail.data(), tailSize)) {
        return false;
    }
    for (std::size_t at = tailSize - EndRecord::size + 1; at-- > 0;) {
        if (EndRecord::hasSignature(tail.data() + at) &&
            at + EndRecord::size + EndRecord::decode(tail.data() + at).commentLength == tailSize) {
            return true;
        }
    }
    return false;
}
