#include "info/facts/TrackTable.h"

#include "d88/DiskHeader.h"

namespace {

constexpr std::uint32_t entryAt(std::int32_t track)
{
    return DiskHeader::trackTableAt + 4 * static_cast<std::uint32_t>(track);
}

// The table's length and its first track's start, found together: an entry
// counts when it lies before the smallest offset of the entries before it.
std::int32_t walkTable(const D88Image& reader, std::uint32_t& start)
{
    start = DiskHeader::size;
    std::int32_t length = 0;
    while (length < D88Image::trackCount && entryAt(length) < start) {
        const auto offset = static_cast<std::uint32_t>(reader.trackOffsetAt(length));
        if (offset != 0 && offset < start) {
            start = offset;
        }
        ++length;
    }
    return length;
}

}  // namespace

std::int32_t trackTableLength(const D88Image& reader)
{
    std::uint32_t start = 0;
    return walkTable(reader, start);
}

std::uint32_t firstTrackStart(const D88Image& reader)
{
    std::uint32_t start = 0;
    walkTable(reader, start);
    return start;
}

bool trackPresent(const D88Image& reader, std::int32_t track, std::int32_t tableLength)
{
    return track >= 0 && track < tableLength && reader.trackOffsetAt(track) != 0;
}
