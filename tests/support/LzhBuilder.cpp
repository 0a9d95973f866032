/*
 * Turns planned members into the bytes of an LZH archive: for each one a base header, its extended
 * headers and the payload, with a closing 0 byte unless that was turned off. The header is laid
 * out first and then patched, because its size, checksum and CRC depend on bytes already in place.
 * Those patches go in that order, the CRC last, since it covers the other two. The bit writer
 * stands apart and packs codes into bytes that a plan can carry as its payload.
 */
#include "tests/support/LzhBuilder.h"

#include <array>
#include <numeric>

namespace {

// Overwrites two bytes that must already exist; nothing here grows the vector. Bits above the low
// 16 are dropped.
void putLe16(Bytes& out, std::size_t at, std::uint64_t value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFFU);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFFU);
}

void putLe32(Bytes& out, std::size_t at, std::uint32_t value)
{
    putLe16(out, at, value & 0xFFFFU);
    putLe16(out, at + 2, value >> 16);
}

void appendLe16(Bytes& out, std::uint64_t value)
{
    out.resize(out.size() + 2);
    putLe16(out, out.size() - 2, value);
}

void appendLe64(Bytes& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFU));
    }
}

// The extended headers after the base header: each a type and its data,
// the size of the next after it; the first's size is the base header's
// last field. Where the header CRC goes, crcAt says (from the first
// extended header's start).
struct Extended {
    Bytes bytes;
    std::size_t firstSize = 0;
    std::optional<std::size_t> crcAt;
};

// Each size counts the type byte, the data and the two-byte size field that follows them, so a
// name of 5 characters makes a header of 1 + 5 + 2 = 8. With no headers at all, firstSize stays 0,
// which ends the chain at once.
Extended extendedHeaders(const LzhEntryPlan& plan, bool nameInside)
{
    std::vector<Bytes> headers;
    if (plan.withHeaderCrc) {
        // Type 0x00 with two zero bytes that hold the CRC's place. It goes in first, which is what
        // makes the fixed offset 1 in crcAt right.
        headers.push_back({0x00, 0x00, 0x00});
    }
    if (nameInside) {
        Bytes name{0x01};
        name.insert(name.end(), plan.name.begin(), plan.name.end());
        headers.push_back(name);
    }
    if (!plan.folder.empty()) {
        Bytes folder{0x02};
        folder.insert(folder.end(), plan.folder.begin(), plan.folder.end());
        headers.push_back(folder);
    }
    // One 64-bit size is enough to bring in the header; the other is then written as 0.
    if (plan.compressedSize64 || plan.originalSize64) {
        Bytes sizes{0x42};
        appendLe64(sizes, plan.compressedSize64.value_or(0));
        appendLe64(sizes, plan.originalSize64.value_or(0));
        headers.push_back(sizes);
    }
    headers.insert(headers.end(), plan.moreExtended.begin(), plan.moreExtended.end());
    Extended extended;
    if (plan.withHeaderCrc) {
        extended.crcAt = 1;
    }
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i == 0) {
            extended.firstSize = headers[i].size() + 2;
        }
        extended.bytes.insert(extended.bytes.end(), headers[i].begin(), headers[i].end());
        // The size behind a header is that of the one after it, and 0 behind the last.
        appendLe16(extended.bytes, i + 1 < headers.size() ? headers[i + 1].size() + 2 : 0);
    }
    return extended;
}

// Level 0 and 1 headers' checksum: the bytes after the first two, summed.
std::uint8_t checksumOf(const Bytes& header, std::size_t start, std::size_t end)
{
    unsigned sum = 0;
    for (std::size_t at = start + 2; at < end; ++at) {
        sum += header[at];
    }
    return static_cast<std::uint8_t>(sum & 0xFFU);
}

void writeMember(Bytes& out, const LzhEntryPlan& plan)
{
    const Bytes payload = plan.payload ? *plan.payload : plan.data;
    const std::uint16_t crc = plan.crc ? *plan.crc : lzhCrcOf(plan.data);
    const auto original = plan.originalSize ? *plan.originalSize : static_cast<std::uint32_t>(plan.data.size());
    auto compressed = plan.compressedSize ? *plan.compressedSize : static_cast<std::uint32_t>(payload.size());
    const std::size_t start = out.size();
    const auto level = static_cast<std::uint8_t>(plan.level);

    // These 22 bytes reach up to the name length at levels 0 and 1; level 2 grows them to 26.
    // Bytes 0 and 1 stay zero until the sizes are known.
    Bytes base(22);
    for (std::size_t i = 0; i < 5 && i < plan.method.size(); ++i) {
        base[2 + i] = static_cast<std::uint8_t>(plan.method[i]);
    }
    putLe32(base, 11, original);
    putLe32(base, 15, 0x5A8F7000);  // a time, any
    base[19] = 0x20;  // the archive attribute, or level 1 and 2's reserved byte
    // An override changes this byte alone; the layout still follows plan.level.
    base[20] = plan.levelByte.value_or(level);
    // Level 0 has no extended headers; level 2 keeps its name in one.
    const Extended extended = level == 0 ? Extended() : extendedHeaders(plan, level == 2);
    if (level == 2) {
        base.resize(26);
        putLe16(base, 21, crc);
        base[23] = plan.osId;
        putLe16(base, 24, extended.firstSize);
    } else {
        std::string name = plan.name;
        // Without extended headers, level 0 can carry the folder only as a prefix of the name.
        if (level == 0 && !plan.folder.empty()) {
            name = plan.folder + name;
        }
        base[21] = static_cast<std::uint8_t>(name.size());
        base.insert(base.end(), name.begin(), name.end());
        appendLe16(base, crc);
        if (level == 1) {
            base.push_back(plan.osId);
            appendLe16(base, extended.firstSize);
            // The level 1 field spans extended headers and data: 100 payload bytes behind a lone
            // 5-byte CRC header give 105. This is added to an overridden size too.
            compressed += static_cast<std::uint32_t>(extended.bytes.size());
        }
        // The size leaves out bytes 0 and 1 and the extended headers. At level 0 a 5-character
        // name makes 22 + 5 + 2 = 29 bytes, stored as 27.
        base[0] = static_cast<std::uint8_t>(base.size() - 2);
    }
    // Written only now, as level 1 may have raised the value.
    putLe32(base, 7, compressed);
    out.insert(out.end(), base.begin(), base.end());
    out.insert(out.end(), extended.bytes.begin(), extended.bytes.end());
    if (level == 2) {
        // A header whose size's low byte is 0 would read as the end marker:
        // writers add a byte.
        if (((out.size() - start) & 0xFFU) == 0) {
            out.push_back(0);
        }
        // Level 2 counts the whole header in 16 bits, the added byte included: 256 bytes become
        // 257, stored as 01 01.
        putLe16(out, start, static_cast<std::uint32_t>(out.size() - start));
    }
    if (level != 2) {
        // The sum stops at the end of the base header, so filling in the CRC further on does not
        // upset it.
        out[start + 1] = plan.checksum ? *plan.checksum : checksumOf(out, start, start + base.size());
    }
    // The header CRC covers every byte of the header, the checksum too.
    const std::size_t headerEnd = out.size();
    if (extended.crcAt) {
        const std::size_t crcAt = start + base.size() + *extended.crcAt;
        // The copy is taken while the CRC's own two bytes are still zero and before the payload is
        // appended, so the sum covers the header alone.
        const Bytes header(out.begin() + static_cast<std::ptrdiff_t>(start),
                           out.begin() + static_cast<std::ptrdiff_t>(headerEnd));
        putLe16(out, crcAt, plan.headerCrc ? *plan.headerCrc : lzhCrcOf(header));
    }
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

LzhEntryPlan lzhMember(const std::string& name, const Bytes& data, int level)
{
    LzhEntryPlan plan;
    plan.name = name;
    plan.data = data;
    plan.level = level;
    return plan;
}

LzhBuilder& LzhBuilder::member(const LzhEntryPlan& plan)
{
    plans.push_back(plan);
    return *this;
}

LzhBuilder& LzhBuilder::noEndMarker()
{
    endMarker = false;
    return *this;
}

Bytes LzhBuilder::build() const
{
    Bytes out;
    for (const LzhEntryPlan& plan : plans) {
        writeMember(out, plan);
    }
    if (endMarker) {
        out.push_back(0);
    }
    return out;
}

std::uint16_t lzhCrcOf(const Bytes& bytes)
{
    // Built once, on the first call. Entry 1 comes out as 0xC0C1, which is also the CRC of the
    // single byte 0x01; entry 0 is 0, so data of zeros only has CRC 0.
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> entries{};
        for (unsigned n = 0; n < 256; ++n) {
            unsigned value = n;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1U) != 0 ? (value >> 1) ^ 0xA001U : value >> 1;
            }
            entries[n] = static_cast<std::uint16_t>(value);
        }
        return entries;
    }();
    const unsigned crc = std::accumulate(bytes.begin(), bytes.end(), 0U, [](unsigned value, std::uint8_t byte) {
        return (value >> 8) ^ table[(value ^ byte) & 0xFFU];
    });
    return static_cast<std::uint16_t>(crc);
}

// Takes the low count bits of value, highest first, and continues in a part-filled byte. On an
// empty writer, put(5, 3) gives 0xA0 and leaves used at 3; a count of 0 adds nothing.
BitWriter& BitWriter::put(std::uint32_t value, int count)
{
    for (int bit = count - 1; bit >= 0; --bit) {
        if (used == 0) {
            out.push_back(0);
        }
        if (((value >> bit) & 1U) != 0) {
            out.back() = static_cast<std::uint8_t>(out.back() | (0x80U >> used));
        }
        used = (used + 1) % 8;
    }
    return *this;
}

Bytes BitWriter::bytes() const { return out; }
