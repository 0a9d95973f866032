#pragma once

#include <cstdint>

// The page's zlib: the part of zlib's interface that the archive reader uses
// (raw inflate and CRC-32), so that archive/ZipArchive.cpp builds unchanged for
// the browser. The CRC-32 is computed here; the inflating is the browser's
// JavaScript inflater (fflate), fed chunk by chunk as zlib would be.

using uInt = unsigned int;
using uLong = unsigned long;
using Bytef = unsigned char;

#define Z_NULL nullptr

constexpr int Z_OK = 0;
constexpr int Z_STREAM_END = 1;
constexpr int Z_NEED_DICT = 2;
constexpr int Z_ERRNO = -1;
constexpr int Z_STREAM_ERROR = -2;
constexpr int Z_DATA_ERROR = -3;
constexpr int Z_MEM_ERROR = -4;
constexpr int Z_BUF_ERROR = -5;
constexpr int Z_NO_FLUSH = 0;
constexpr int Z_SYNC_FLUSH = 2;
constexpr int Z_FINISH = 4;
constexpr int MAX_WBITS = 15;

struct z_stream {
    const Bytef* next_in = nullptr;
    uInt avail_in = 0;
    uLong total_in = 0;
    Bytef* next_out = nullptr;
    uInt avail_out = 0;
    uLong total_out = 0;
    const char* msg = nullptr;
    // The inflater in the page's JavaScript, by its number there (0: none).
    int inflater = 0;
    bool ended = false;
};

// Only raw deflate (windowBits -MAX_WBITS) is offered.
int inflateInit2(z_stream* stream, int windowBits);
// A new stream in place of the one begun.
int inflateReset(z_stream* stream);
// Takes every input byte offered (the inflater keeps what it cannot use yet)
// and hands out the output it holds, as much as avail_out takes. Z_STREAM_END
// once the stream has ended and all its output is out, with avail_in the
// bytes after its end; Z_BUF_ERROR when nothing could be done (the input ran
// out before the end); Z_DATA_ERROR when the data is no deflate stream. The
// flush mode changes nothing: every call does all it can.
int inflate(z_stream* stream, int flush);
int inflateEnd(z_stream* stream);

uLong crc32(uLong crc, const Bytef* bytes, uInt count);
