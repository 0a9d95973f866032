#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Makes room in bytes (empty), before any arrive, for a member its directory or
// header says is stated bytes long, so that its bytes are read or inflated
// into one allocation of its own size instead of a run of growing copies
// (which held up to twice a large member at once). No more is reserved than
// the member's compressed bytes could give at most (compressed times
// mostPerByte), so that a size that lies costs no more than before; the
// bytes still grow past it as output arrives. What bytes held for an earlier,
// smaller member is let go first, so that both are never held together.
// Throws std::bad_alloc when the memory at hand does not hold the room, as
// the growing would.
inline void reserveMemberRoom(std::vector<std::uint8_t>& bytes, std::uint64_t stated, std::uint64_t compressed,
                              std::uint64_t mostPerByte)
{
    const std::uint64_t most = compressed > UINT64_MAX / mostPerByte ? UINT64_MAX : compressed * mostPerByte;
    const auto room = static_cast<std::size_t>(std::min({stated, most, std::uint64_t{SIZE_MAX}}));
    if (bytes.capacity() >= room) {
        return;
    }
    std::vector<std::uint8_t>().swap(bytes);
    bytes.reserve(room);
}
