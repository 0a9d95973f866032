#pragma once

#include <cstdint>

#include "d88/D88Image.h"

// d88info's view of the current disk's track table. Many D88 writers end the
// table where the first track starts (a first track at 0x2A0 leaves room for
// 160 entries), so the entries at or past the first track's start hold
// bytes of that track, not track offsets. The reader, as d88cut, still takes
// all 164; d88info shows only the entries before the first track.

// The number of entries before the first track's start, 1 to 164.
std::int32_t trackTableLength(const D88Image& reader);

// Where the first track starts, as the table tells: the smallest offset of
// an entry before it, or the end of the disk header when that comes first.
std::uint32_t firstTrackStart(const D88Image& reader);

// True when entry track is in the table and the track is present there.
bool trackPresent(const D88Image& reader, std::int32_t track, std::int32_t tableLength);
