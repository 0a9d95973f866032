#include "archive/LzhArchive.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "archive/LzhHeader.h"
#include "archive/MemberRoom.h"
#include "d88/ByteOrder.h"

namespace {

// A header is read with this many bytes after it where the file has them,
// so that its extended headers come in the same read as a rule.
constexpr std::size_t lookAhead = 4096;

// A level 0 or 1 header's checksum: the low byte of the sum of its base
// header's bytes after the first two.
bool checksumHolds(const std::uint8_t* base, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t at = LzhHeader::methodAt; at < size; ++at) {
        sum += base[at];
    }
    return (sum & 0xFFU) == base[LzhHeader::checksumAt];
}

// The CRC-16 of count header bytes on from crc, the header CRC's field at
// fieldAt among them, where there is one, read as zero.
std::uint16_t headerCrc(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count,
                        std::optional<std::size_t> fieldAt)
{
    if (!fieldAt) {
        return lzhCrc16(crc, bytes, count);
    }
    const std::uint8_t zeros[LzhHeader::crcSize] = {};
    crc = lzhCrc16(crc, bytes, *fieldAt);
    crc = lzhCrc16(crc, zeros, sizeof zeros);
    return lzhCrc16(crc, bytes + *fieldAt + LzhHeader::crcSize, count - *fieldAt - LzhHeader::crcSize);
}

// Takes one extended header of size bytes into taken; the offset of its
// header CRC field within it when it is one.
std::optional<std::size_t> takeExtended(const std::uint8_t* extended, std::size_t size, LzhExtended& taken)
{
    const std::uint8_t* data = extended + LzhHeader::extendedDataAt;
    const std::size_t length = size - LzhHeader::extendedFrame;
    const auto text = [&] { return std::string(reinterpret_cast<const char*>(data), length); };
    switch (extended[LzhHeader::extendedTypeAt]) {
    case LzhHeader::headerCrcType:
        if (length >= LzhHeader::crcSize) {
            taken.statedCrc = readLe16(data);
            return std::size_t{LzhHeader::extendedDataAt};
        }
        break;
    case LzhHeader::nameType:
        taken.name = text();
        break;
    case LzhHeader::folderType:
        taken.folder = text();
        break;
    case LzhHeader::sizesType:
        if (length >= LzhHeader::sizesLength) {
            taken.compressed64 = readLe64(data);
            taken.original64 = readLe64(data + LzhHeader::sizesOriginalAt);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The extended headers of a level 2 header of size bytes, which lie inside
// it: visit(at, size) for each. False when one does not fit in the header.
template <typename Visit>
bool walkLevel2Extended(const std::uint8_t* header, std::size_t headerSize, Visit visit)
{
    std::size_t at = LzhHeader::level2ExtendedAt;
    std::size_t size = readLe16(header + LzhHeader::level2ExtendedSizeAt);
    while (size != 0) {
        if (size < LzhHeader::extendedFrame || size > headerSize - at) {
            return false;
        }
        visit(at, size);
        const std::size_t nextSize = readLe16(header + at + size - LzhHeader::extendedSizeSize);
        at += size;
        size = nextSize;
    }
    return true;
}

// The method's window: 13, 15 or 16 bits, 0 for -lh0-; or why the member is
// not read.
ArchiveStatus windowOf(const LzhMember& member, int& windowBits)
{
    windowBits = 0;
    if (member.folder()) {
        return ArchiveStatus::folder;
    }
    if (member.method == "-lh5-") {
        windowBits = 13;
    } else if (member.method == "-lh6-") {
        windowBits = 15;
    } else if (member.method == "-lh7-") {
        windowBits = 16;
    } else if (member.method != "-lh0-") {
        return ArchiveStatus::unsupportedMethod;
    }
    if (member.originalSize > LzhArchive::largestMember) {
        return ArchiveStatus::largerThan2GiB;
    }
    return ArchiveStatus::ok;
}

// The folder and the name as one name, every path separator read as '/':
// LHA's 0xFF, and '\' where it is not the second byte of a Shift_JIS
// character (as in ソ, 0x83 0x5C).
std::string joinedName(std::string folder, const std::string& name)
{
    if (!folder.empty() && folder.back() != '\xFF' && folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
    }
    std::string joined = folder + name;
    for (std::size_t at = 0; at < joined.size(); ++at) {
        const auto byte = static_cast<std::uint8_t>(joined[at]);
        if (byte == 0xFF || byte == '\\') {
            joined[at] = '/';
        } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
            ++at;
        }
    }
    return joined;
}

// The CRC-16 of each byte value followed by 0 to 7 zero bytes, so that the
// CRC takes eight bytes a step.
struct CrcTables {
    std::uint16_t entries[8][256] = {};
    CrcTables()
    {
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned value = byte;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1U) != 0 ? (value >> 1) ^ 0xA001U : value >> 1;
            }
            entries[0][byte] = static_cast<std::uint16_t>(value);
        }
        for (int zeros = 1; zeros < 8; ++zeros) {
            for (unsigned byte = 0; byte < 256; ++byte) {
                const unsigned before = entries[zeros - 1][byte];
                entries[zeros][byte] = static_cast<std::uint16_t>((before >> 8) ^ entries[0][before & 0xFFU]);
            }
        }
    }
};

}  // namespace

// Eight bytes a step, through the CRC of each byte value followed by the
// zero bytes that stand for the bytes after it in the step; the rest a byte
// at a time. A byte at a time alone costs more than the decoding it checks.
std::uint16_t lzhCrc16(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count)
{
    static const CrcTables tables;
    const auto& t = tables.entries;
    unsigned value = crc;
    std::size_t at = 0;
    for (; count - at >= 8; at += 8) {
        const std::uint8_t* b = bytes + at;
        const unsigned first = value ^ b[0] ^ (static_cast<unsigned>(b[1]) << 8);
        value = t[7][first & 0xFFU] ^ t[6][first >> 8] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^
                t[1][b[6]] ^ t[0][b[7]];
    }
    for (; at < count; ++at) {
        value = (value >> 8) ^ t[0][(value ^ bytes[at]) & 0xFFU];
    }
    return static_cast<std::uint16_t>(value);
}

bool startsAsLzh(ByteSource& source)
{
    LzhArchive archive;
    archive.source = &source;
    return archive.headerChecksAt(0);
}

bool lzhAfterStub(ByteSource& source)
{
    LzhArchive archive;
    archive.source = &source;
    return archive.firstHeaderAfterStub().has_value();
}

// The bytes from at on, count of them, through the bytes read ahead: ok,
// shortRead where the file ends first, or readRefused. A look-ahead that
// does not read (a refusal in the next member's data, say) is asked again
// for the bytes wanted alone.
ArchiveStatus LzhArchive::fetch(std::uint64_t at, std::size_t count, const std::uint8_t*& bytes, ArchiveStatus shortRead)
{
    if (at >= aheadStart && at - aheadStart <= aheadFilled && count <= aheadFilled - (at - aheadStart)) {
        bytes = ahead.data() + (at - aheadStart);
        return ArchiveStatus::ok;
    }
    const auto size = static_cast<std::uint64_t>(source->size());
    const std::size_t wanted =
        at < size ? std::max(count, static_cast<std::size_t>(std::min<std::uint64_t>(lookAhead, size - at))) : count;
    if (ahead.size() < wanted) {
        ahead.resize(wanted);
    }
    aheadStart = at;
    aheadFilled = 0;
    ExactRead got = readExact(*source, at, ahead.data(), wanted);
    std::size_t kept = wanted;
    if (!got.whole && wanted > count) {
        got = readExact(*source, at, ahead.data(), count);
        kept = count;
    }
    if (got.error != 0) {
        refusal = got.error;
        return ArchiveStatus::readRefused;
    }
    if (!got.whole) {
        return shortRead;
    }
    aheadFilled = kept;
    bytes = ahead.data();
    return ArchiveStatus::ok;
}

// Whether the header at at checks as a first header does: a method at its
// offset, and a level 0 or 1 header's checksum or a level 2 header's
// CRC-16 that holds.
bool LzhArchive::headerChecksAt(std::uint64_t at)
{
    const std::uint8_t* raw = nullptr;
    if (fetch(at, LzhHeader::fixedSize, raw, ArchiveStatus::headerCutShort) != ArchiveStatus::ok ||
        !LzhHeader::hasMethod(raw)) {
        return false;
    }
    const LzhHeader fields = LzhHeader::decode(raw);
    if (fields.level > 2 || fields.baseSize < fields.smallestBase() ||
        fetch(at, fields.baseSize, raw, ArchiveStatus::headerCutShort) != ArchiveStatus::ok) {
        return false;
    }
    if (fields.level < 2) {
        return checksumHolds(raw, fields.baseSize);
    }
    std::optional<std::size_t> crcAt;
    const bool fits = walkLevel2Extended(raw, fields.baseSize, [&](std::size_t extendedAt, std::size_t size) {
        if (raw[extendedAt] == LzhHeader::headerCrcType && size >= LzhHeader::extendedFrame + LzhHeader::crcSize) {
            crcAt = extendedAt + LzhHeader::extendedDataAt;
        }
    });
    return fits && crcAt && headerCrc(0, raw, fields.baseSize, crcAt) == readLe16(raw + *crcAt);
}

ArchiveStatus LzhArchive::open(ByteSource& archive)
{
    source = &archive;
    refusal = 0;
    current = LzhMember();
    aheadStart = 0;
    aheadFilled = 0;
    start = 0;
    rewind();
    // Where no method stands at the first header's place, a program may
    // stand before the archive (a self-extracting one's): its first header
    // is the first that checks in the stub's room.
    const std::uint8_t* raw = nullptr;
    const ArchiveStatus status = fetch(0, LzhHeader::fixedSize, raw, ArchiveStatus::headerCutShort);
    if (status == ArchiveStatus::readRefused) {
        return status;
    }
    if (status == ArchiveStatus::ok && !LzhHeader::hasMethod(raw)) {
        start = firstHeaderAfterStub().value_or(0);
        position = start;
    }
    return refusal != 0 ? ArchiveStatus::readRefused : ArchiveStatus::ok;
}

void LzhArchive::rewind()
{
    position = start;
    ended = false;
}

// The stub's bytes are searched for a method at its offset, and each place
// where one stands is checked as a first header is.
std::optional<std::uint64_t> LzhArchive::firstHeaderAfterStub()
{
    const auto size = static_cast<std::uint64_t>(source->size());
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(size, largestStub + LzhHeader::fixedSize));
    std::vector<std::uint8_t> stub(room);
    const ExactRead stubRead = readExact(*source, 0, stub.data(), room);
    if (stubRead.error != 0) {
        refusal = stubRead.error;
        return std::nullopt;
    }
    for (std::size_t at = 1; stubRead.whole && at + LzhHeader::fixedSize <= room; ++at) {
        if (LzhHeader::hasMethod(stub.data() + at) && stub[at + LzhHeader::sizeAt] != 0 && headerChecksAt(at)) {
            return at;
        }
        if (refusal != 0) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

ArchiveStatus LzhArchive::nextMember(ArchiveMember& member)
{
    const ArchiveStatus status = next(current);
    if (status == ArchiveStatus::ok) {
        member.rawName = current.rawName;
        member.utf8Flag = false;
        member.unicodePath.reset();
        member.size = current.originalSize;
        member.folder = current.folder();
    }
    return status;
}

ArchiveStatus LzhArchive::readMember(std::vector<std::uint8_t>& bytes) { return read(current, bytes); }

ArchiveStatus LzhArchive::readMemberStart(std::uint8_t* destination, std::size_t count)
{
    return readStart(current, destination, count);
}

std::string LzhArchive::reason(ArchiveStatus status) const
{
    return lzhStatusText(status, current.method, current.level, refusal);
}


ArchiveStatus LzhArchive::readStart(const LzhMember& member, std::uint8_t* destination, std::size_t count)
{
    int windowBits = 0;
    const ArchiveStatus status = windowOf(member, windowBits);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (source == nullptr) {
        return ArchiveStatus::memberUnreadable;
    }
    if (member.originalSize < count) {
        return ArchiveStatus::endsEarly;
    }
    if (windowBits == 0) {
        return count <= member.compressedSize ? readBytes(*source, member.dataStart, destination, count,
                                                          ArchiveStatus::memberUnreadable, refusal)
                                              : ArchiveStatus::storedSizeDiffersFromHeader;
    }
    const LzhDecoder::Outcome outcome =
        decoder.decode(*source, member.dataStart, member.compressedSize, windowBits,
                       static_cast<std::size_t>(member.originalSize), decodedStart, count);
    if (outcome == LzhDecoder::Outcome::refused) {
        refusal = decoder.readError();
        return ArchiveStatus::readRefused;
    }
    if (outcome != LzhDecoder::Outcome::ok || decodedStart.size() < count) {
        return ArchiveStatus::badData;
    }
    std::copy(decodedStart.begin(), decodedStart.begin() + static_cast<std::ptrdiff_t>(count), destination);
    return ArchiveStatus::ok;
}

// The header at position (LzhHeader.h) in as few reads as it can, one as
// a rule: its base, and at level 1 the extended headers after it, which
// are taken one by one and not kept, their CRC-16 worked out as they come.
ArchiveStatus LzhArchive::next(LzhMember& member)
{
    if (source == nullptr || ended) {
        return ArchiveStatus::end;
    }
    // Until this header is read whole, no member follows.
    ended = true;
    const auto size = static_cast<std::uint64_t>(source->size());
    if (position >= size) {
        return ArchiveStatus::end;
    }
    const std::uint8_t* raw = nullptr;
    // A size of 0 is the end marker, whatever follows it.
    ArchiveStatus status = fetch(position, 1, raw, ArchiveStatus::headerUnreadable);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (raw[LzhHeader::sizeAt] == 0) {
        return ArchiveStatus::end;
    }
    if (size - position < LzhHeader::fixedSize) {
        return ArchiveStatus::headerCutShort;
    }
    status = fetch(position, LzhHeader::fixedSize, raw, ArchiveStatus::headerUnreadable);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (!LzhHeader::hasMethod(raw)) {
        return ArchiveStatus::badHeader;
    }
    const LzhHeader fields = LzhHeader::decode(raw);
    if (fields.level > 2) {
        member.level = fields.level;
        return ArchiveStatus::unsupportedLevel;
    }
    if (fields.baseSize < fields.smallestBase()) {
        return ArchiveStatus::badHeader;
    }
    if (fields.baseSize > size - position) {
        return ArchiveStatus::headerCutShort;
    }
    status = fetch(position, fields.baseSize, raw, ArchiveStatus::headerUnreadable);
    if (status != ArchiveStatus::ok) {
        return status;
    }

    member = LzhMember();
    member.level = fields.level;
    member.method.assign(reinterpret_cast<const char*>(raw + LzhHeader::methodAt), LzhHeader::methodLength);
    member.headerStart = position;
    LzhExtended taken;
    std::uint64_t compressed = fields.compressedSize;
    std::uint64_t headerSize = fields.baseSize;
    if (fields.level == 2) {
        member.crc16 = readLe16(raw + LzhHeader::level2CrcAt);
        member.osId = raw[LzhHeader::level2OsAt];
        std::optional<std::size_t> crcAt;
        const bool fits = walkLevel2Extended(raw, fields.baseSize, [&](std::size_t at, std::size_t extendedSize) {
            const std::optional<std::size_t> field = takeExtended(raw + at, extendedSize, taken);
            crcAt = field ? std::optional<std::size_t>(at + *field) : crcAt;
        });
        if (!fits) {
            return ArchiveStatus::badHeader;
        }
        if (crcAt && headerCrc(0, raw, fields.baseSize, crcAt) != readLe16(raw + *crcAt)) {
            return ArchiveStatus::badHeaderCrc;
        }
    } else {
        if (!checksumHolds(raw, fields.baseSize)) {
            return ArchiveStatus::badHeaderChecksum;
        }
        if (fields.baseSize < fields.leastBaseWithName()) {
            return ArchiveStatus::badHeader;
        }
        taken.name.assign(reinterpret_cast<const char*>(raw + LzhHeader::nameAt), fields.nameLength);
        member.crc16 = readLe16(raw + fields.crcAt());
        if (fields.level == 1) {
            member.osId = raw[fields.osAt()];
            bool crcHolds = true;
            status = readLevel1Extended(fields, raw, size, taken, headerSize, crcHolds);
            if (status != ArchiveStatus::ok) {
                return status;
            }
            const std::uint64_t extendedTotal = headerSize - fields.baseSize;
            if (!taken.compressed64) {
                if (compressed < extendedTotal) {
                    return ArchiveStatus::badHeader;
                }
                compressed -= extendedTotal;
            }
            if (!crcHolds) {
                return ArchiveStatus::badHeaderCrc;
            }
        }
    }
    member.compressedSize = taken.compressed64 ? *taken.compressed64 : compressed;
    member.originalSize = taken.original64 ? *taken.original64 : fields.originalSize;
    member.rawName = joinedName(taken.folder, taken.name);
    member.dataStart = position + headerSize;
    if (member.compressedSize > size - member.dataStart) {
        return ArchiveStatus::dataPastEnd;
    }
    position = member.dataStart + member.compressedSize;
    ended = false;
    return ArchiveStatus::ok;
}

// A level 1 header's extended headers, after its base header of which raw
// holds the bytes, taken one by one into taken; headerSize grows by each.
// The header CRC covers the base and every extended header; crcHolds says
// whether it holds.
ArchiveStatus LzhArchive::readLevel1Extended(const LzhHeader& fields, const std::uint8_t* raw, std::uint64_t size,
                                             LzhExtended& taken, std::uint64_t& headerSize, bool& crcHolds)
{
    std::uint16_t crc = lzhCrc16(0, raw, fields.baseSize);
    std::size_t extendedSize = readLe16(raw + fields.baseSize - LzhHeader::extendedSizeSize);
    while (extendedSize != 0) {
        const std::uint64_t at = position + headerSize;
        if (extendedSize < LzhHeader::extendedFrame) {
            return ArchiveStatus::badHeader;
        }
        if (extendedSize > size - at) {
            return ArchiveStatus::headerCutShort;
        }
        const std::uint8_t* extended = nullptr;
        const ArchiveStatus status = fetch(at, extendedSize, extended, ArchiveStatus::headerUnreadable);
        if (status != ArchiveStatus::ok) {
            return status;
        }
        const std::optional<std::size_t> crcAt = takeExtended(extended, extendedSize, taken);
        crc = headerCrc(crc, extended, extendedSize, crcAt);
        headerSize += extendedSize;
        extendedSize = readLe16(extended + extendedSize - LzhHeader::extendedSizeSize);
    }
    crcHolds = !taken.statedCrc || crc == *taken.statedCrc;
    return ArchiveStatus::ok;
}

ArchiveStatus LzhArchive::read(const LzhMember& member, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    int windowBits = 0;
    ArchiveStatus status = windowOf(member, windowBits);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    const auto size = static_cast<std::size_t>(member.originalSize);
    if (windowBits == 0) {
        if (member.compressedSize != member.originalSize) {
            status = ArchiveStatus::storedSizeDiffersFromHeader;
        } else {
            try {
                startMemberRoom(bytes, size);
                bytes.resize(size);
            } catch (const std::bad_alloc&) {
                std::vector<std::uint8_t>().swap(bytes);
                return ArchiveStatus::outOfMemory;
            }
            status = source == nullptr ? ArchiveStatus::memberUnreadable
                                       : readBytes(*source, member.dataStart, bytes.data(), size,
                                                   ArchiveStatus::memberUnreadable, refusal);
        }
    } else if (source == nullptr) {
        status = ArchiveStatus::memberUnreadable;
    } else {
        switch (decoder.decode(*source, member.dataStart, member.compressedSize, windowBits, size, bytes)) {
        case LzhDecoder::Outcome::ok:
            break;
        case LzhDecoder::Outcome::unreadable:
            status = ArchiveStatus::memberUnreadable;
            break;
        case LzhDecoder::Outcome::refused:
            status = ArchiveStatus::readRefused;
            refusal = decoder.readError();
            break;
        case LzhDecoder::Outcome::badData:
            status = ArchiveStatus::badData;
            break;
        case LzhDecoder::Outcome::endsEarly:
            status = ArchiveStatus::endsEarly;
            break;
        case LzhDecoder::Outcome::decodesLonger:
            status = ArchiveStatus::decodesLonger;
            break;
        case LzhDecoder::Outcome::outOfMemory:
            status = ArchiveStatus::outOfMemory;
            break;
        }
    }
    if (status == ArchiveStatus::ok && lzhCrc16(0, bytes.data(), bytes.size()) != member.crc16) {
        status = ArchiveStatus::crc16Mismatch;
    }
    if (status == ArchiveStatus::outOfMemory) {
        // What it did hold goes back, for the rest of the walk.
        std::vector<std::uint8_t>().swap(bytes);
    } else if (status != ArchiveStatus::ok) {
        bytes.clear();
    }
    return status;
}

std::string lzhStatusText(ArchiveStatus status, const std::string& method, int level, int error)
{
    return archiveStatusText(status, {"method " + method, level, error});
}
