#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// How a member's bytes are given room as they are read or inflated, in the
// ZIP and LZH readers alike.

// Before a member's bytes arrive into bytes (empty): what they hold is kept
// only when it is room enough for the member's size; otherwise it is let go
// first, so that an earlier member's room and this one's are never held
// together.
inline void startMemberRoom(std::vector<std::uint8_t>& bytes, std::uint64_t size)
{
    if (bytes.capacity() < size) {
        std::vector<std::uint8_t>().swap(bytes);
    }
}

// The size to grow output of size bytes to, all of them written, towards
// limit (the size the member states, or one more): doubling from first
// until the output has reached a sixteenth of the limit, then the limit at
// once. A large member so costs its own size and an eighth more at the
// most, not the half more of a last doubling, while a size that lies costs
// no more than sixteen times the bytes that did arrive.
inline std::size_t grownMemberRoom(std::size_t size, std::uint64_t limit, std::size_t first)
{
    const std::uint64_t doubled = std::max<std::uint64_t>(first, std::uint64_t{size} * 2);
    const std::uint64_t next = size >= limit / 16 ? limit : std::min(doubled, limit);
    return static_cast<std::size_t>(std::min<std::uint64_t>(next, SIZE_MAX));
}
