#include "archive/LzhArchive.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "d88/ByteOrder.h"

namespace {

// The bytes every header has through its level (offset 20) and the name's
// length or, at level 2, the CRC's first byte.
constexpr std::size_t fixedSize = 22;
// A level 2 header's fixed part, through the first extended header's size.
constexpr std::size_t level2Size = 26;
// A header with its extended headers is at most this long: a level 2
// header's size field says no more, and a level 1 header is held to it.
constexpr std::size_t largestHeader = 0xFFFF;

constexpr std::uint8_t headerCrcType = 0x00;
constexpr std::uint8_t nameType = 0x01;
constexpr std::uint8_t folderType = 0x02;
constexpr std::uint8_t sizesType = 0x42;

// ok when count bytes from position arrived, readRefused when the system
// refused the read (its reason kept in refusal), else shortRead.
ArchiveStatus readBytes(ByteSource& source, std::uint64_t position, std::uint8_t* destination, std::size_t count,
                    ArchiveStatus shortRead, int& refusal)
{
    const ExactRead read = readExact(source, position, destination, count);
    if (read.error != 0) {
        refusal = read.error;
        return ArchiveStatus::readRefused;
    }
    return read.whole ? ArchiveStatus::ok : shortRead;
}

// "-lh?-" or "-lz?-".
bool isMethod(const std::uint8_t* method)
{
    return method[0] == '-' && method[1] == 'l' && (method[2] == 'h' || method[2] == 'z') && method[4] == '-';
}

// A level 0 or 1 header's checksum: the low byte of the sum of its bytes
// after the first two.
bool checksumHolds(const std::vector<std::uint8_t>& base)
{
    unsigned sum = 0;
    for (std::size_t at = 2; at < base.size(); ++at) {
        sum += base[at];
    }
    return (sum & 0xFFU) == base[1];
}

// The header CRC of the extended header 0x00, at crcAt in header: the
// CRC-16 of the whole header with the field read as zero.
bool headerCrcHolds(std::vector<std::uint8_t>& header, std::size_t crcAt)
{
    const std::uint16_t stated = readLe16(header.data() + crcAt);
    header[crcAt] = 0;
    header[crcAt + 1] = 0;
    const std::uint16_t crc = lzhCrc16(0, header.data(), header.size());
    header[crcAt] = static_cast<std::uint8_t>(stated & 0xFFU);
    header[crcAt + 1] = static_cast<std::uint8_t>(stated >> 8);
    return crc == stated;
}

// The extended headers of a level 2 header, which lie inside it from
// offset 26: each a type, its data and the size of the next (the first's
// size is at offset 24), a size counting all three. False when one does
// not fit in the header.
template <typename Visit>
bool walkLevel2Extended(const std::vector<std::uint8_t>& header, Visit visit)
{
    std::size_t at = level2Size;
    std::size_t size = readLe16(header.data() + 24);
    while (size != 0) {
        if (size < 3 || size > header.size() - at) {
            return false;
        }
        visit(at, size);
        const std::size_t nextSize = readLe16(header.data() + at + size - 2);
        at += size;
        size = nextSize;
    }
    return true;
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
    std::uint8_t fixed[fixedSize] = {};
    if (!readExact(source, 0, fixed, sizeof fixed) || !isMethod(fixed + 2)) {
        return false;
    }
    std::vector<std::uint8_t> header;
    if (fixed[20] <= 1) {
        header.resize(std::size_t{fixed[0]} + 2);
        return header.size() >= fixedSize && readExact(source, 0, header.data(), header.size()) &&
               checksumHolds(header);
    }
    if (fixed[20] != 2) {
        return false;
    }
    header.resize(readLe16(fixed));
    if (header.size() < level2Size || !readExact(source, 0, header.data(), header.size())) {
        return false;
    }
    std::optional<std::size_t> crcAt;
    const bool fits = walkLevel2Extended(header, [&](std::size_t at, std::size_t size) {
        if (header[at] == headerCrcType && size >= 5) {
            crcAt = at + 1;
        }
    });
    return fits && crcAt && headerCrcHolds(header, *crcAt);
}

ArchiveStatus LzhArchive::open(ByteSource& archive)
{
    source = &archive;
    refusal = 0;
    current = LzhMember();
    rewind();
    return ArchiveStatus::ok;
}

void LzhArchive::rewind()
{
    position = 0;
    ended = false;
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

ArchiveStatus LzhArchive::windowOf(const LzhMember& member, int& windowBits) const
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
    if (member.originalSize > largestMember) {
        return ArchiveStatus::largerThan2GiB;
    }
    return ArchiveStatus::ok;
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
                       static_cast<std::size_t>(member.originalSize), start, count);
    if (outcome == LzhDecoder::Outcome::refused) {
        refusal = decoder.readError();
        return ArchiveStatus::readRefused;
    }
    if (outcome != LzhDecoder::Outcome::ok || start.size() < count) {
        return ArchiveStatus::badData;
    }
    std::copy(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(count), destination);
    return ArchiveStatus::ok;
}

// Level 0 header (its size byte counts the bytes after the first two):
//   0 size, 1 checksum, 2 method, 7 compressed size, 11 original size,
//  15 time, 19 attribute, 20 level, 21 name length n, 22 name, 22+n CRC-16,
//   then bytes that some writers add, up to the size.
// Level 1: as level 0, then 24+n OS, and the base header ends with the size
//   of the first extended header; the extended headers follow it, and the
//   compressed size counts them as well as the data.
// Level 2 (its size counts every byte of the header, extended headers and
//   a writer's padding byte included):
//   0 size, 2 method, 7 compressed size, 11 original size, 15 time,
//  19 reserved, 20 level, 21 CRC-16, 23 OS, 24 size of the first extended
//   header, 26 the extended headers.
// Extended headers: 0x00 the header's CRC-16, 0x01 the name, 0x02 the folder
// (its parts ended by 0xFF), 0x42 the compressed and original sizes in 64
// bits; the others are passed over.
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
    std::uint8_t fixed[fixedSize] = {};
    ArchiveStatus status = readBytes(*source, position, fixed, 1, ArchiveStatus::headerUnreadable, refusal);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (fixed[0] == 0) {
        return ArchiveStatus::end;
    }
    if (size - position < fixedSize) {
        return ArchiveStatus::headerCutShort;
    }
    status = readBytes(*source, position, fixed, sizeof fixed, ArchiveStatus::headerUnreadable, refusal);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    if (!isMethod(fixed + 2)) {
        return ArchiveStatus::badHeader;
    }
    const int level = fixed[20];
    if (level > 2) {
        member.level = level;
        return ArchiveStatus::unsupportedLevel;
    }
    // Level 2 gives the whole header's size in two bytes; levels 0 and 1 the
    // base header's after its first two.
    std::size_t headerSize = std::size_t{fixed[0]} + 2;
    std::size_t smallest = fixedSize;
    if (level == 2) {
        headerSize = readLe16(fixed);
        smallest = level2Size;
    }
    if (headerSize < smallest) {
        return ArchiveStatus::badHeader;
    }
    if (headerSize > size - position) {
        return ArchiveStatus::headerCutShort;
    }
    header.resize(headerSize);
    status = readBytes(*source, position, header.data(), headerSize, ArchiveStatus::headerUnreadable, refusal);
    if (status != ArchiveStatus::ok) {
        return status;
    }

    std::string name;
    std::string folder;
    std::optional<std::size_t> crcAt;
    std::optional<std::uint64_t> compressed64;
    std::optional<std::uint64_t> original64;
    const auto takeExtended = [&](std::size_t at, std::size_t extendedSize) {
        const std::uint8_t* data = header.data() + at + 1;
        const std::size_t length = extendedSize - 3;
        const auto text = [&] { return std::string(reinterpret_cast<const char*>(data), length); };
        if (header[at] == headerCrcType && length >= 2) {
            crcAt = at + 1;
        } else if (header[at] == nameType) {
            name = text();
        } else if (header[at] == folderType) {
            folder = text();
        } else if (header[at] == sizesType && length >= 16) {
            compressed64 = readLe64(data);
            original64 = readLe64(data + 8);
        }
    };

    member = LzhMember();
    member.level = level;
    member.method.assign(reinterpret_cast<const char*>(fixed + 2), 5);
    member.headerStart = position;
    std::uint64_t compressed = readLe32(header.data() + 7);
    std::uint64_t original = readLe32(header.data() + 11);
    if (level == 2) {
        member.crc16 = readLe16(header.data() + 21);
        member.osId = header[23];
        if (!walkLevel2Extended(header, takeExtended)) {
            return ArchiveStatus::badHeader;
        }
    } else {
        if (!checksumHolds(header)) {
            return ArchiveStatus::badHeaderChecksum;
        }
        const std::size_t nameLength = header[21];
        if (headerSize < fixedSize + nameLength + 2 + (level == 1 ? 3 : 0)) {
            return ArchiveStatus::badHeader;
        }
        name.assign(reinterpret_cast<const char*>(header.data() + fixedSize), nameLength);
        member.crc16 = readLe16(header.data() + fixedSize + nameLength);
        if (level == 1) {
            member.osId = header[fixedSize + nameLength + 2];
            // The extended headers are read onto the base header, so that
            // the header's CRC covers them all.
            std::size_t extendedSize = readLe16(header.data() + headerSize - 2);
            while (extendedSize != 0) {
                const std::size_t at = header.size();
                if (extendedSize < 3 || extendedSize > largestHeader - at) {
                    return ArchiveStatus::badHeader;
                }
                if (extendedSize > size - position - at) {
                    return ArchiveStatus::headerCutShort;
                }
                header.resize(at + extendedSize);
                status = readBytes(*source, position + at, header.data() + at, extendedSize,
                                   ArchiveStatus::headerUnreadable, refusal);
                if (status != ArchiveStatus::ok) {
                    return status;
                }
                takeExtended(at, extendedSize);
                extendedSize = readLe16(header.data() + at + extendedSize - 2);
            }
            const std::size_t extendedTotal = header.size() - headerSize;
            if (!compressed64) {
                if (compressed < extendedTotal) {
                    return ArchiveStatus::badHeader;
                }
                compressed -= extendedTotal;
            }
        }
    }
    if (crcAt && !headerCrcHolds(header, *crcAt)) {
        return ArchiveStatus::badHeaderCrc;
    }
    member.compressedSize = compressed64 ? *compressed64 : compressed;
    member.originalSize = original64 ? *original64 : original;
    member.rawName = joinedName(folder, name);
    member.dataStart = position + header.size();
    if (member.compressedSize > size - member.dataStart) {
        return ArchiveStatus::dataPastEnd;
    }
    position = member.dataStart + member.compressedSize;
    ended = false;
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
