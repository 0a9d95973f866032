/*
 * Inflates raw deflate data through zlib and computes CRC-32 values, both in pieces that fit
 * zlib's 32-bit counts. A caller begins a stream, hands over input, then calls inflate() until it
 * reports the end, giving more input when inputLeft() reaches zero. The input is not copied, so
 * its bytes must stay in place until they are used up.
 */
#include "archive/Inflater.h"

#include <zlib.h>

#include <algorithm>

namespace {

// zlib counts in uInt; larger spans are handed over in pieces of this size.
constexpr std::size_t zlibPiece = std::size_t{1} << 30;

}  // namespace

struct Inflater::Stream {
    z_stream zlib{};
    bool begun = false;
    // The input past the piece that zlib holds.
    const std::uint8_t* beyond = nullptr;
    // Not cleared by begin(): what is left of an earlier input waits here until input() replaces
    // it.
    std::size_t beyondCount = 0;
};

Inflater::Inflater() : stream(std::make_unique<Stream>()) {}

Inflater::~Inflater()
{
    if (stream->begun) {
        inflateEnd(&stream->zlib);
    }
}

bool Inflater::begin()
{
    if (stream->begun) {
        inflateEnd(&stream->zlib);
        stream->zlib = z_stream{};
    }
    // Negative window bits tell zlib to expect bare deflate data, without its own header and
    // checksum, which is how ZIP members hold it.
    stream->begun = inflateInit2(&stream->zlib, -MAX_WBITS) == Z_OK;
    return stream->begun;
}

void Inflater::input(const std::uint8_t* bytes, std::size_t count)
{
    stream->beyond = bytes;
    stream->beyondCount = count;
    // Drops whatever zlib had not yet read of the input before.
    stream->zlib.avail_in = 0;
}

std::size_t Inflater::inputLeft() const
{
    return stream->zlib.avail_in + stream->beyondCount;
}

InflateStatus Inflater::inflate(std::uint8_t* destination, std::size_t room, std::size_t& written)
{
    z_stream& zlib = stream->zlib;
    // A new piece goes in only once zlib has used up the last: 2.5 GiB of input take pieces of 1,
    // 1 and 0.5 GiB.
    if (zlib.avail_in == 0 && stream->beyondCount > 0) {
        const std::size_t piece = std::min(stream->beyondCount, zlibPiece);
        // zlib takes its input as non-const, and only reads it.
        zlib.next_in = const_cast<std::uint8_t*>(stream->beyond);
        zlib.avail_in = static_cast<uInt>(piece);
        stream->beyond += piece;
        stream->beyondCount -= piece;
    }
    zlib.next_out = destination;
    zlib.avail_out = static_cast<uInt>(std::min(room, zlibPiece));
    const uInt before = zlib.avail_out;
    const int result = ::inflate(&zlib, Z_NO_FLUSH);
    // Set before the result is looked at, so it counts the bytes written on a failure too.
    written = before - zlib.avail_out;
    switch (result) {
    case Z_OK:
        return InflateStatus::going;
    case Z_STREAM_END:
        return InflateStatus::ended;
    // No progress was possible for want of input or room; the stream can go on once it has both.
    case Z_BUF_ERROR:
        return InflateStatus::stuck;
    default:
        return InflateStatus::badData;
    }
}

std::uint32_t crc32Of(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count)
{
    // Starts from the crc given, so a long run can be summed in parts: 0 first, then each result
    // passed back in.
    uLong value = crc;
    while (count > 0) {
        const std::size_t piece = std::min(count, zlibPiece);
        value = crc32(value, bytes, static_cast<uInt>(piece));
        bytes += piece;
        count -= piece;
    }
    return static_cast<std::uint32_t>(value);
}
