#include "d88/ByteSource.h"

#include <algorithm>

namespace {

// A read of the source takes at most this much.
constexpr std::size_t readPiece = std::size_t{1} << 30;

}  // namespace

ExactRead readExact(ByteSource& source, std::uint64_t position, std::uint8_t* destination, std::size_t count)
{
    constexpr auto largestPosition = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::size_t got = 0;
    while (got < count) {
        if (position > largestPosition || got > largestPosition - position) {
            return {};
        }
        const auto ask = static_cast<std::int32_t>(std::min(count - got, readPiece));
        const SourceRead read = source.readAt(static_cast<std::int64_t>(position + got), destination + got, ask);
        if (read.error != 0) {
            return {false, read.error};
        }
        if (read.count <= 0) {
            return {};
        }
        got += static_cast<std::size_t>(read.count);
    }
    return {true, 0};
}
