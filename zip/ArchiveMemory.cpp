/*
 * Copies requested bytes out of the caller's buffer, cut at its end.
 */
#include "zip/ArchiveMemory.h"

#include <algorithm>
#include <cstring>

std::size_t ArchiveMemory::readAt(std::uint64_t position, std::uint8_t* destination, std::size_t count)
{
    if (position >= length) {
        return 0;
    }
    const auto start = static_cast<std::size_t>(position);
    // With length 10, position 8 and count 5, got is 2.
    const std::size_t got = std::min(count, length - start);
    if (got > 0) {
        std::memcpy(destination, data + start, got);
    }
    return got;
}
