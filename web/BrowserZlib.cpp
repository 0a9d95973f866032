#include "zlib.h"

#include <emscripten.h>

// The inflaters live in the page's JavaScript, one a stream: the input is
// pushed to fflate's streaming Inflate as it comes, its output queued there
// until it is taken. fflate tells no stream's end, so its state is read (of
// the version web/package-lock.json pins; the browser test's archives with
// bytes after the end and data cut off before it guard the reading): the
// final block's end is passed when f is set and no block is open (l), at
// bit p of the input it still holds.
// clang-format off
EM_JS(int, jsInflateStart, (), {
    const table = Module.d88webInflaters || (Module.d88webInflaters = {next: 1, open: {}});
    const id = table.next++;
    const entry = {queue: [], queued: 0, first: 0, ended: false};
    entry.inflater = new fflate.Inflate((data) => {
        if (data.length > 0) {
            entry.queue.push(data);
            entry.queued += data.length;
        }
    });
    table.open[id] = entry;
    return id;
});

// Pushes count bytes; the result is -1 when they are no deflate data,
// otherwise the number of them left after the stream's end (0 while it goes on).
EM_JS(int, jsInflatePush, (int id, const unsigned char* bytes, int count), {
    const entry = Module.d88webInflaters.open[id];
    try {
        entry.inflater.push(HEAPU8.slice(bytes, bytes + count), false);
    } catch (error) {
        return -1;
    }
    const state = entry.inflater.s;
    if (state.f && !state.l) {
        entry.ended = true;
        const held = entry.inflater.p.length - ((state.p & 7) !== 0 ? 1 : 0);
        return Math.max(0, Math.min(count, held));
    }
    return 0;
});

EM_JS(int, jsInflateEnded, (int id), { return Module.d88webInflaters.open[id].ended ? 1 : 0; });

// Copies up to room bytes of queued output to destination; the result is their number.
EM_JS(int, jsInflateTake, (int id, unsigned char* destination, int room), {
    const entry = Module.d88webInflaters.open[id];
    let taken = 0;
    while (taken < room && entry.queue.length > 0) {
        const chunk = entry.queue[0];
        const count = Math.min(room - taken, chunk.length - entry.first);
        HEAPU8.set(chunk.subarray(entry.first, entry.first + count), destination + taken);
        taken += count;
        entry.first += count;
        if (entry.first === chunk.length) {
            entry.queue.shift();
            entry.first = 0;
        }
    }
    entry.queued -= taken;
    return taken;
});

EM_JS(int, jsInflateQueued, (int id), { return Module.d88webInflaters.open[id].queued; });

EM_JS(void, jsInflateEnd, (int id), { delete Module.d88webInflaters.open[id]; });
// clang-format on

int inflateInit2(z_stream* stream, int windowBits)
{
    if (windowBits != -MAX_WBITS) {
        return Z_STREAM_ERROR;
    }
    stream->inflater = jsInflateStart();
    stream->ended = false;
    stream->total_in = 0;
    stream->total_out = 0;
    stream->msg = nullptr;
    return Z_OK;
}

int inflateReset(z_stream* stream)
{
    if (stream->inflater == 0) {
        return Z_STREAM_ERROR;
    }
    (void)inflateEnd(stream);
    return inflateInit2(stream, -MAX_WBITS);
}

int inflate(z_stream* stream, int)
{
    if (stream->inflater == 0) {
        return Z_STREAM_ERROR;
    }
    bool progress = false;
    if (stream->avail_in > 0 && !stream->ended) {
        const int count = static_cast<int>(stream->avail_in);
        const int left = jsInflatePush(stream->inflater, stream->next_in, count);
        if (left < 0) {
            stream->msg = "invalid deflate data";
            return Z_DATA_ERROR;
        }
        stream->ended = jsInflateEnded(stream->inflater) != 0;
        stream->next_in += count - left;
        stream->avail_in = static_cast<uInt>(left);
        stream->total_in += static_cast<uLong>(count - left);
        progress = count > left;
    }
    if (stream->avail_out > 0) {
        const int taken = jsInflateTake(stream->inflater, stream->next_out, static_cast<int>(stream->avail_out));
        stream->next_out += taken;
        stream->avail_out -= static_cast<uInt>(taken);
        stream->total_out += static_cast<uLong>(taken);
        progress = progress || taken > 0;
    }
    if (stream->ended && jsInflateQueued(stream->inflater) == 0) {
        return Z_STREAM_END;
    }
    return progress ? Z_OK : Z_BUF_ERROR;
}

int inflateEnd(z_stream* stream)
{
    if (stream->inflater != 0) {
        jsInflateEnd(stream->inflater);
        stream->inflater = 0;
    }
    return Z_OK;
}

namespace {

struct CrcTable {
    std::uint32_t entries[256] = {};
    CrcTable()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
    }
};

}  // namespace

// The CRC-32 of ZIP (reflected, polynomial 0xEDB88320), continued from crc;
// crc32(0, Z_NULL, 0) is its start value, 0.
uLong crc32(uLong crc, const Bytef* bytes, uInt count)
{
    static const CrcTable table;
    if (bytes == nullptr) {
        return 0;
    }
    std::uint32_t c = static_cast<std::uint32_t>(crc) ^ 0xFFFFFFFFU;
    for (uInt i = 0; i < count; ++i) {
        c = table.entries[(c ^ bytes[i]) & 0xFFU] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}
