#include "web/PageSource.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// A synchronous read of the slice, as only a worker may make it: its bytes'
// count, or -1 when the browser cannot read it (the file was changed or
// taken away since it was given).
// clang-format off
EM_JS(int, jsReadSlice, (double position, unsigned char* destination, int count), {
    try {
        const file = Module.d88webFile;
        const slice = new FileReaderSync().readAsArrayBuffer(file.slice(position, position + count));
        HEAPU8.set(new Uint8Array(slice), destination);
        return slice.byteLength;
    } catch (error) {
        return -1;
    }
});
// clang-format on

namespace {

// The size of a slice: 4 MiB, which the browser reads at about twice the
// speed of slices of a few hundred KiB, and which the worker's memory holds
// beside a member of some MiB without growing (larger slices read faster
// still, but each costs the page its size again until it is collected).
constexpr std::int32_t sliceSize = std::int32_t{4} << 20;

}  // namespace

// A slice the browser refuses is a refused read, as a file's that the
// system refuses.
SourceRead PageSource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (position < 0 || count <= 0 || position >= length) {
        return {};
    }
    const auto wanted = static_cast<std::int32_t>(std::min<std::int64_t>(count, length - position));
    if (wanted >= sliceSize) {
        return readSlices(position, destination, wanted);
    }
    if (position < aheadStart || position + wanted > aheadStart + aheadCount) {
        const auto fill = static_cast<std::int32_t>(std::min<std::int64_t>(sliceSize, length - position));
        ahead.resize(static_cast<std::size_t>(std::max(fill, static_cast<std::int32_t>(ahead.size()))));
        const SourceRead read = readSlices(position, ahead.data(), fill);
        aheadStart = position;
        aheadCount = read.error == 0 ? read.count : 0;
        if (read.error != 0) {
            // The slice ahead was refused: the bytes wanted alone may not be.
            return readSlices(position, destination, wanted);
        }
    }
    const std::int64_t from = position - aheadStart;
    const auto got = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, aheadCount - from));
    std::memcpy(destination, ahead.data() + from, static_cast<std::size_t>(got));
    return {got, 0};
}

SourceRead PageSource::readSlices(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    std::int32_t done = 0;
    while (done < count) {
        const std::int32_t piece = std::min(sliceSize, count - done);
        const int arrived = jsReadSlice(static_cast<double>(position + done), destination + done, piece);
        if (arrived < 0) {
            return {done, EIO};
        }
        done += arrived;
        if (arrived < piece) {
            break;
        }
    }
    return {done, 0};
}
