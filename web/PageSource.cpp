#include "web/PageSource.h"

#include <emscripten.h>

#include <algorithm>

// A synchronous read of the slice, as only a worker may make it. A slice
// that cannot be read gives no bytes.
// clang-format off
EM_JS(int, jsReadSlice, (double position, unsigned char* destination, int count), {
    try {
        const file = Module.d88webFile;
        const slice = new FileReaderSync().readAsArrayBuffer(file.slice(position, position + count));
        HEAPU8.set(new Uint8Array(slice), destination);
        return slice.byteLength;
    } catch (error) {
        return 0;
    }
});
// clang-format on

std::int32_t PageSource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (position < 0 || count <= 0 || position >= length) {
        return 0;
    }
    const auto wanted = static_cast<std::int32_t>(std::min<std::int64_t>(count, length - position));
    return jsReadSlice(static_cast<double>(position), destination, wanted);
}
