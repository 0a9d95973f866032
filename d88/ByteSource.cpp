/*
 * Gathers a stretch of a source from as many positioned reads as it takes, and words the errno
 * value of a refused read for a message.
 */
#include "d88/ByteSource.h"

#include <algorithm>
#include <system_error>

namespace {

// A read of the source takes at most this much.
constexpr std::size_t readPiece = std::size_t{1} << 30;

}  // namespace

ExactRead readExact(ByteSource& source, std::uint64_t position, std::uint8_t* destination, std::size_t count)
{
    constexpr auto largestPosition = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::size_t got = 0;
    while (got < count) {
        // Subtracting instead of adding keeps the test from overflowing: at two below the largest
        // position, got may reach 2 but not 3.
        if (position > largestPosition || got > largestPosition - position) {
            return {};
        }
        const auto ask = static_cast<std::int32_t>(std::min(count - got, readPiece));
        const SourceRead read = source.readAt(static_cast<std::int64_t>(position + got), destination + got, ask);
        // Tested before the count, so a refusal that delivered no bytes is not taken for the end
        // of the data.
        if (read.error != 0) {
            return {false, read.error};
        }
        // Without this, a read at the end would be repeated forever.
        if (read.count <= 0) {
            return {};
        }
        got += static_cast<std::size_t>(read.count);
    }
    return {true, 0};
}

std::string refusalReason(int error)
{
    const std::error_code code(error, std::generic_category());
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted) {
        return "permission denied";
    }
    std::string text = code.message();
    // "Input/output error" reads as the sentence's other words do.
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
        // A text that opens with two capitals, such as an abbreviation, does not get here and
        // keeps them.
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}
