#include "archive/Inflater.h"

#include <emscripten.h>

#include <algorithm>

// The archive reader's inflater in the page: the streams live in the page's
// JavaScript, one a stream, each pushed to fflate's streaming Inflate as the
// input comes, its output queued there until it is taken.
//
// fflate's public interface never says where a stream ended, so its private
// state is read, of the version that web/package.json pins (the browser
// test's archives with bytes after the end and data cut off before it guard
// the reading): the final block's end is passed when s.f is set and no block
// is open (s.l), at bit s.p of the input it still holds (p).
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

namespace {

// The JavaScript side counts in int; larger spans are handed over in pieces of this size.
constexpr std::size_t jsPiece = std::size_t{1} << 30;

}  // namespace

struct Inflater::Stream {
    // The stream in the page's JavaScript, by its number there (0: none).
    int id = 0;
    bool ended = false;
    const std::uint8_t* next = nullptr;
    std::size_t left = 0;
};

Inflater::Inflater() : stream(std::make_unique<Stream>()) {}

Inflater::~Inflater()
{
    if (stream->id != 0) {
        jsInflateEnd(stream->id);
    }
}

bool Inflater::begin()
{
    if (stream->id != 0) {
        jsInflateEnd(stream->id);
    }
    *stream = Stream{};
    stream->id = jsInflateStart();
    return true;
}

void Inflater::input(const std::uint8_t* bytes, std::size_t count)
{
    stream->next = bytes;
    stream->left = count;
}

std::size_t Inflater::inputLeft() const
{
    return stream->left;
}

// Takes every input byte offered (fflate keeps what it cannot use yet) and
// hands out the output it holds, as much as room takes.
InflateStatus Inflater::inflate(std::uint8_t* destination, std::size_t room, std::size_t& written)
{
    written = 0;
    if (stream->id == 0) {
        return InflateStatus::badData;
    }
    bool progress = false;
    if (stream->left > 0 && !stream->ended) {
        const int count = static_cast<int>(std::min(stream->left, jsPiece));
        const int left = jsInflatePush(stream->id, stream->next, count);
        if (left < 0) {
            return InflateStatus::badData;
        }
        stream->ended = jsInflateEnded(stream->id) != 0;
        stream->next += count - left;
        stream->left -= static_cast<std::size_t>(count - left);
        progress = count > left;
    }
    if (room > 0) {
        const int taken = jsInflateTake(stream->id, destination, static_cast<int>(std::min(room, jsPiece)));
        written = static_cast<std::size_t>(taken);
        progress = progress || taken > 0;
    }
    if (stream->ended && jsInflateQueued(stream->id) == 0) {
        return InflateStatus::ended;
    }
    return progress ? InflateStatus::going : InflateStatus::stuck;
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

std::uint32_t crc32Of(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count)
{
    static const CrcTable table;
    std::uint32_t c = crc ^ 0xFFFFFFFFU;
    for (std::size_t i = 0; i < count; ++i) {
        c = table.entries[(c ^ bytes[i]) & 0xFFU] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}
