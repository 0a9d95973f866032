#include "web/PageSource.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>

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

// A slice the browser refuses is a refused read, as a file's that the
// system refuses.
SourceRead PageSource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (position < 0 || count <= 0 || position >= length) {
        return {};
    }
    const auto wanted = static_cast<std::int32_t>(std::min<std::int64_t>(count, length - position));
    const int arrived = jsReadSlice(static_cast<double>(position), destination, wanted);
    if (arrived < 0) {
        return {0, EIO};
    }
    return {arrived, 0};
}
