/*
 * Builds ZIP archives in memory, including ones whose headers contradict their contents. Chained
 * setters collect member plans and overrides, and build() then lays out the prefix, the members,
 * the central directory, the optional zip64 records, the end record with its comment, and the
 * trailing bytes. An override changes only the number written in a field, not the bytes it
 * describes. The free functions below make raw deflate data, checksums and extra fields, both for
 * build() and for plans that carry their own payload.
 */
#include "tests/support/ZipBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// Writes the low byte first and drops whatever lies above 16 bits: 0x12345 goes out as 45 23.
// Lengths and counts passed here therefore wrap at 65536.
void put16(Bytes& out, std::uint64_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Low half first, so the signature 0x04034B50 comes out as the bytes 50 4B 03 04, which begin with
// "PK".
void put32(Bytes& out, std::uint64_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

void put64(Bytes& out, std::uint64_t value)
{
    put32(out, value & 0xFFFFFFFF);
    put32(out, value >> 32);
}

void append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// In a 32-bit size or offset field this value tells a reader to take the real one from the zip64
// data.
constexpr std::uint64_t maxed32 = 0xFFFFFFFF;

}  // namespace

ZipEntryPlan storedMember(const std::string& name, const Bytes& data)
{
    ZipEntryPlan plan;
    plan.name = name;
    plan.data = data;
    return plan;
}

// Only the method is set here. The plan keeps the plain data and build() compresses it, so that
// the checksum and the uncompressed size can be taken from the original bytes.
ZipEntryPlan deflatedMember(const std::string& name, const Bytes& data)
{
    ZipEntryPlan plan = storedMember(name, data);
    plan.method = 8;
    return plan;
}

ZipBuilder& ZipBuilder::member(const ZipEntryPlan& plan)
{
    plans.push_back(plan);
    return *this;
}

ZipBuilder& ZipBuilder::comment(const std::string& text)
{
    endComment = text;
    return *this;
}

ZipBuilder& ZipBuilder::zip64EndRecord()
{
    zip64End = true;
    return *this;
}

ZipBuilder& ZipBuilder::entryCount(std::uint64_t count)
{
    countOverride = count;
    return *this;
}

ZipBuilder& ZipBuilder::directoryOffset(std::uint64_t offset)
{
    offsetOverride = offset;
    return *this;
}

ZipBuilder& ZipBuilder::directorySize(std::uint64_t size)
{
    sizeOverride = size;
    return *this;
}

ZipBuilder& ZipBuilder::disk(std::uint16_t number)
{
    diskNumber = number;
    return *this;
}

ZipBuilder& ZipBuilder::trailing(const Bytes& bytes)
{
    tail = bytes;
    return *this;
}

ZipBuilder& ZipBuilder::prefix(const Bytes& bytes)
{
    head = bytes;
    return *this;
}

// Repeats only the directory entry, not the member: all copies point at the same local header.
ZipBuilder& ZipBuilder::repeatLastEntry(std::uint64_t times)
{
    repeats = times;
    return *this;
}

ZipBuilder& ZipBuilder::startsAt(std::uint64_t offset)
{
    start = offset;
    return *this;
}

// Changes nothing in the builder, so it can be called again after further setters.
Bytes ZipBuilder::build() const
{
    Bytes out = head;
    Bytes directory;
    std::size_t lastEntry = 0;
    for (const ZipEntryPlan& plan : plans) {
        lastEntry = directory.size();
        // A given payload is written as it is, whatever the method, while the checksum and the
        // uncompressed size still come from data. Without one, only method 8 compresses; data
        // under another method number goes in unchanged.
        const Bytes written = plan.payload ? *plan.payload : plan.method == 8 ? deflateRaw(plan.data) : plan.data;
        // Offsets leave out the prefix: after a prefix of 100 bytes the first member is recorded
        // at 0 although it lies at 100. startsAt(100) makes the recorded offsets match the real
        // positions.
        const std::uint64_t offset = start + out.size() - head.size();
        const std::uint32_t crc = plan.crc.value_or(crcOf(plan.data));
        const std::uint64_t compressed = plan.compressedSize.value_or(written.size());
        const std::uint64_t uncompressed = plan.uncompressedSize.value_or(plan.data.size());
        // Bit 3 announces a data descriptor behind the member's data.
        const std::uint16_t flags = static_cast<std::uint16_t>(plan.flags | (plan.dataDescriptor ? 0x0008 : 0));

        // Local header: sizes from the directory unless overridden, zero
        // with a data descriptor.
        const std::string localName = plan.localName.value_or(plan.name);
        const std::uint32_t localCrc = plan.localCrc.value_or(plan.dataDescriptor ? 0 : crc);
        const std::uint64_t localCompressed = plan.dataDescriptor ? 0 : compressed;
        const std::uint64_t localUncompressed = plan.localUncompressedSize.value_or(plan.dataDescriptor ? 0 : uncompressed);
        Bytes localExtra;
        // The zip64 field holds the uncompressed size before the compressed one, as the format
        // orders them, and comes ahead of the plan's own extra data.
        if (plan.zip64) {
            Bytes sizes;
            put64(sizes, localUncompressed);
            put64(sizes, localCompressed);
            localExtra = extraField(0x0001, sizes);
        }
        append(localExtra, plan.localExtra);
        put32(out, 0x04034B50);
        // The version needed to extract: 4.5 for zip64, otherwise 2.0.
        put16(out, plan.zip64 ? 45 : 20);
        put16(out, plan.localFlags.value_or(flags));
        put16(out, plan.localMethod.value_or(plan.method));
        put32(out, 0);  // time and date
        put32(out, localCrc);
        put32(out, plan.zip64 ? maxed32 : localCompressed);
        put32(out, plan.zip64 ? maxed32 : localUncompressed);
        put16(out, localName.size());
        put16(out, localExtra.size());
        append(out, localName);
        append(out, localExtra);
        append(out, written);
        // An explicit descriptor is written even when dataDescriptor is off, in which case flag
        // bit 3 is not set for it.
        if (plan.descriptor) {
            append(out, *plan.descriptor);
        } else if (plan.dataDescriptor) {
            put32(out, 0x08074B50);
            put32(out, crc);
            // The two sizes take 8 bytes each in a zip64 member and 4 bytes otherwise.
            if (plan.zip64) {
                put64(out, compressed);
                put64(out, uncompressed);
            } else {
                put32(out, compressed);
                put32(out, uncompressed);
            }
        }

        // Central header.
        const std::uint64_t localOffset = plan.localHeaderOffset.value_or(offset);
        Bytes extra;
        if (plan.zip64) {
            // All three values are needed, since all three 32-bit fields below are maxed out, and
            // their order is fixed by the format.
            Bytes values;
            put64(values, uncompressed);
            put64(values, compressed);
            put64(values, localOffset);
            extra = extraField(0x0001, values);
        }
        append(extra, plan.centralExtra);
        put32(directory, 0x02014B50);
        put16(directory, 0x031E);  // made by Unix, 3.0
        put16(directory, plan.zip64 ? 45 : 20);
        put16(directory, flags);
        put16(directory, plan.method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, plan.zip64 ? maxed32 : compressed);
        put32(directory, plan.zip64 ? maxed32 : uncompressed);
        put16(directory, plan.name.size());
        put16(directory, extra.size());
        put16(directory, plan.comment.size());
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, plan.zip64 ? maxed32 : localOffset);
        append(directory, plan.name);
        append(directory, extra);
        append(directory, plan.comment);
    }
    // A separate copy, because inserting a vector's own range into itself is undefined. With no
    // members it is empty, and repeats then add to the count but not to the directory.
    const Bytes last(directory.begin() + static_cast<long>(lastEntry), directory.end());
    directory.reserve(directory.size() + last.size() * repeats);
    for (std::uint64_t i = 0; i < repeats; ++i) {
        append(directory, last);
    }

    // Taken before the directory is appended, while the end of out is still the place where the
    // directory will start.
    const std::uint64_t offset = offsetOverride.value_or(start + out.size() - head.size());
    const std::uint64_t size = sizeOverride.value_or(directory.size());
    // One member repeated 65535 times counts 65536, which the 16-bit fields of the end record
    // write as 0; the zip64 record holds it in full.
    const std::uint64_t count = countOverride.value_or(plans.size() + repeats);
    append(out, directory);
    if (zip64End) {
        const std::uint64_t recordOffset = start + out.size() - head.size();
        put32(out, 0x06064B50);
        // The fields that follow add up to it: 2 + 2 + 4 + 4 + 4 × 8 = 44.
        put64(out, 44);  // the record's size after this field
        put16(out, 45);
        put16(out, 45);
        put32(out, diskNumber);
        put32(out, diskNumber);
        put64(out, count);
        put64(out, count);
        put64(out, size);
        put64(out, offset);
        // The locator, which leads a reader from the end record back to the zip64 record. It names
        // disk 0 of 1 whatever disk() was given.
        put32(out, 0x07064B50);
        put32(out, 0);
        put64(out, recordOffset);
        put32(out, 1);
    }
    put32(out, 0x06054B50);
    // With a zip64 record these fields hold only markers, so the overrides of count, size, offset
    // and disk show up in that record alone.
    put16(out, zip64End ? 0xFFFF : diskNumber);
    put16(out, zip64End ? 0xFFFF : diskNumber);
    put16(out, zip64End ? 0xFFFF : count);
    put16(out, zip64End ? 0xFFFF : count);
    put32(out, zip64End ? maxed32 : size);
    put32(out, zip64End ? maxed32 : offset);
    put16(out, endComment.size());
    append(out, endComment);
    // Lies beyond the comment and is not counted in its length.
    append(out, tail);
    return out;
}

std::uint32_t crcOf(const Bytes& bytes)
{
    return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes deflateRaw(const Bytes& bytes)
{
    z_stream stream{};
    // Negative window bits ask for raw deflate, without zlib's header and checksum, which is the
    // form ZIP members hold.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound leaves enough room for a single call with Z_FINISH to complete the stream, so
    // no output loop is needed.
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    // zlib takes its input as non-const.
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

Bytes extraField(std::uint16_t id, const Bytes& data)
{
    Bytes out;
    put16(out, id);
    put16(out, data.size());
    append(out, data);
    return out;
}

// The data is a version byte of 1, the checksum of the name in the header, and the UTF-8 name: 5
// name bytes make 10 bytes of data and a field of 14. Readers compare nameCrc with the header's
// name to notice a field that no longer belongs to it.
Bytes unicodePathField(std::uint32_t nameCrc, const std::string& utf8Name)
{
    Bytes data{1};
    put32(data, nameCrc);
    append(data, utf8Name);
    return extraField(0x7075, data);
}

// After a full flush the compressor starts afresh, so every MiB of zeros
// deflates to the same bytes; a final empty block of fixed codes ends them.
Bytes deflatedZeros(std::uint64_t mebibytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    Bytes zeros(std::size_t{1} << 20, 0);
    // The spare bytes are for the flush marker, since deflateBound reckons with Z_FINISH and not
    // with a flush.
    Bytes block(deflateBound(&stream, static_cast<uLong>(zeros.size())) + 16);
    stream.next_in = zeros.data();
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = block.data();
    stream.avail_out = static_cast<uInt>(block.size());
    // The flush ends on a byte boundary without a final block, which lets copies be joined end to
    // end. Success is therefore Z_OK here and not Z_STREAM_END.
    const int result = deflate(&stream, Z_FULL_FLUSH);
    block.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_OK || stream.avail_in != 0) {
        throw std::runtime_error("deflate did not flush");
    }
    Bytes out;
    out.reserve(block.size() * mebibytes + 2);
    for (std::uint64_t i = 0; i < mebibytes; ++i) {
        append(out, block);
    }
    // The closing block has 3 header bits and a 7-bit end code, padded to 2 bytes. For 0 MiB it is
    // the whole stream, which inflates to nothing.
    append(out, Bytes{0x03, 0x00});
    return out;
}

// The checksum of what deflatedZeros inflates to for the same argument. It joins the checksum of
// one MiB to the running one instead of reading all the zeros, so memory stays at one MiB; an
// argument of 0 gives the checksum of no bytes.
std::uint32_t crcOfZeros(std::uint64_t mebibytes)
{
    const Bytes zeros(std::size_t{1} << 20, 0);
    const uLong one = crc32(0L, zeros.data(), static_cast<uInt>(zeros.size()));
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::uint64_t i = 0; i < mebibytes; ++i) {
        crc = crc32_combine(crc, one, static_cast<z_off_t>(zeros.size()));
    }
    return static_cast<std::uint32_t>(crc);
}
