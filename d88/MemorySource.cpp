/*
 * Serves positioned reads by copying from the caller's buffer, cut short at its end.
 */
#include "d88/MemorySource.h"

#include <algorithm>
#include <cstring>

SourceRead MemorySource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (data == nullptr || position < 0 || count <= 0 || position >= length) {
        return {};
    }
    // Never above count, so the cast fits: length 10, position 6 and count 8 give 4.
    const auto got = static_cast<std::int32_t>(std::min<std::int64_t>(count, length - position));
    std::memcpy(destination, data + position, static_cast<std::size_t>(got));
    return {got, 0};
}
