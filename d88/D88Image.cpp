#include "d88/D88Image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "d88/OpenForReading.h"
#include "d88/SectorHeader.h"
#include "d88/SectorPosition.h"

namespace {

// Positions in an image can pass 2 GiB (a disk offset plus a track offset),
// so every seek takes a 64-bit position, also where long is 32 bits.
bool seekTo(std::FILE* file, std::int64_t position)
{
#ifdef _WIN32
    return _fseeki64(file, position, SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

// One positioned read; the result is the number of bytes that arrived.
std::int32_t readAt(std::FILE* file, std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (!seekTo(file, position)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::fread(destination, 1, static_cast<std::size_t>(count), file));
}

// The first read of a track: one block of the file system.
constexpr std::int64_t firstFillSize = 4096;

constexpr std::int32_t maxSizeCode = SectorHeader::maxSizeCode;

}  // namespace

D88Image::~D88Image() { close(); }

void D88Image::close()
{
    if (file != nullptr) {
        std::fclose(file);
    }
    file = nullptr;
    numDisks = 0;
    media = -1;
    windowFilled = 0;
    regularFile = false;
}

bool D88Image::open(const char* path)
{
    // A second open replaces the image; a null path only closes it.
    close();
    if (path == nullptr) {
        return true;
    }
    std::FILE* opened = openForReading(path, regularFile);
    if (opened == nullptr) {
        return false;
    }
    // Every read is a whole disk header or a fill of the reader's own
    // window, so a stream buffer would only read ahead and copy twice.
    // Should the stream keep its buffer, the reads are the same, only slower.
    (void)std::setvbuf(opened, nullptr, _IONBF, 0);
    // Some systems open a directory for reading and fail only on the first
    // read; such a path is no image either.
    if (std::fgetc(opened) == EOF && std::ferror(opened) != 0) {
        std::fclose(opened);
        return false;
    }
    file = opened;
    buildDirectory();
    return true;
}

void D88Image::buildDirectory()
{
    std::int64_t offset = 0;
    numDisks = 0;
    while (numDisks < maxDisks) {
        std::uint8_t raw[DiskHeader::size];
        if (readAt(file, offset, raw, DiskHeader::size) != DiskHeader::size) {
            break;
        }
        diskOffsets[numDisks] = static_cast<std::int32_t>(offset);
        ++numDisks;
        // Disk sizes are signed 32-bit values; the walk stops where the next
        // offset would fall outside 0 to 2^31 - 1.
        offset += static_cast<std::int32_t>(DiskHeader::diskSize(raw));
        if (offset < 0 || offset > std::numeric_limits<std::int32_t>::max()) {
            break;
        }
    }
}

bool D88Image::selectDisk(std::int32_t index)
{
    if (file == nullptr) {
        return false;
    }
    // The header is read from the file again, and so is every track after it.
    windowFilled = 0;
    diskOffset = -1;
    media = -1;
    diskSize = 0;
    std::memset(name, 0, DiskHeader::nameLength);
    if (index < 0 || index >= numDisks) {
        return false;
    }

    std::uint8_t raw[DiskHeader::size];
    if (readAt(file, diskOffsets[index], raw, DiskHeader::size) != DiskHeader::size) {
        return false;  // the file has shrunk since it was opened
    }
    for (int track = 0; track < trackCount; ++track) {
        trackOffsets[track] = static_cast<std::int32_t>(DiskHeader::trackOffset(raw, track));
    }
    media = DiskHeader::mediaType(raw);
    diskSize = static_cast<std::int32_t>(DiskHeader::diskSize(raw));
    diskOffset = diskOffsets[index];
    for (int i = 0; i < DiskHeader::nameLength && raw[i] != 0; ++i) {
        name[i] = static_cast<char>(raw[i]);
    }
    return true;
}

std::int32_t D88Image::diskOffsetAt(std::int32_t index) const
{
    return index >= 0 && index < numDisks ? diskOffsets[index] : -1;
}

std::int32_t D88Image::trackOffsetAt(std::int32_t track) const
{
    return track >= 0 && track < trackCount ? trackOffsets[track] : 0;
}

void D88Image::setSectorRange(std::int32_t first, std::int32_t last)
{
    firstSector = first;
    lastSector = last;
}

bool D88Image::enterTrack(std::int32_t track, std::uint32_t& offset) const
{
    if (file == nullptr || track < 0 || track >= trackCount) {
        return false;
    }
    // Offsets compare as unsigned: one with its top bit set is far past any disk.
    offset = static_cast<std::uint32_t>(trackOffsets[track]);
    return offset != 0 && offset <= static_cast<std::uint32_t>(diskSize);
}

std::int64_t D88Image::trackStart(std::uint32_t offset) const
{
    return static_cast<std::int64_t>(diskOffset) + offset;
}

std::uint32_t D88Image::trackEndOffset(std::uint32_t offset) const
{
    auto end = static_cast<std::uint32_t>(diskSize);
    for (const std::int32_t other : trackOffsets) {
        const auto otherOffset = static_cast<std::uint32_t>(other);
        if (otherOffset > offset && otherOffset < end) {
            end = otherOffset;
        }
    }
    return end;
}

std::int64_t D88Image::trackEnd(std::uint32_t offset) const
{
    return static_cast<std::int64_t>(diskOffset) + trackEndOffset(offset);
}

// Every header and data byte of a track comes through here. A read inside
// the window's valid bytes is a copy. Any other read fills the window with
// one positioned read, from the track's first header when the bytes asked
// for lie within the window's size from it (the next chunk of a run
// searches from there again): first one block, then, when the bytes asked
// for lie past what the window holds, the rest up to the track's end, and
// always over the bytes asked for. A read larger than the window goes
// straight into the destination. Only bytes that came from the file are
// copied and counted; a short fill says nothing about the file's end for
// later reads, which ask the file again.
std::int32_t D88Image::readTrackBytes(std::uint32_t offset, std::int64_t position, std::uint8_t* destination,
                                      std::int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    const std::int64_t end = position + count;
    if (position >= windowStart && end <= windowStart + windowFilled) {
        std::memcpy(destination, window + (position - windowStart), static_cast<std::size_t>(count));
        return count;
    }
    if (count > windowSize) {
        return readAt(file, position, destination, count);
    }
    const std::int64_t start = trackStart(offset);
    const bool nearStart = position >= start && end - start <= windowSize;
    const std::int64_t fillStart = nearStart ? start : position;
    const std::int64_t stop = trackEnd(offset);
    // So a track comes in two reads at most, and a disk that is only looked
    // at for its boot sector costs one block, however long its tracks are.
    const bool extending = windowFilled > 0 && windowStart == fillStart && position >= fillStart;
    const std::int64_t from = extending ? windowStart + windowFilled : fillStart;
    std::int64_t fillEnd = extending ? stop : std::min(stop, fillStart + firstFillSize);
    fillEnd = std::min(std::max(fillEnd, end), fillStart + windowSize);
    if (!extending) {
        windowStart = fillStart;
        windowFilled = 0;
    }
    windowFilled += readAt(file, from, window + (from - windowStart), static_cast<std::int32_t>(fillEnd - from));
    const std::int64_t arrived = windowStart + windowFilled - position;
    if (arrived <= 0) {
        return 0;
    }
    const auto copied = static_cast<std::int32_t>(std::min<std::int64_t>(arrived, count));
    std::memcpy(destination, window + (position - windowStart), static_cast<std::size_t>(copied));
    return copied;
}

std::int32_t D88Image::readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                  std::int32_t n, std::uint8_t* destination, std::int32_t maximum)
{
    std::uint32_t offset = 0;
    if (!enterTrack(track, offset)) {
        return 0;
    }
    std::int64_t at = trackStart(offset);
    for (std::int64_t position = 0;; ++position) {
        std::uint8_t raw[SectorHeader::size];
        if (readTrackBytes(offset, at, raw, SectorHeader::size) != SectorHeader::size) {
            return 0;
        }
        at += SectorHeader::size;
        const SectorHeader header = SectorHeader::decode(raw);
        if (header.sectorCount == 0) {
            return 0;
        }
        if (header.matches(c, h, r, n)) {
            const std::int32_t wanted = std::min<std::int32_t>(header.dataSize, maximum);
            // Count only what arrived: an image may end inside the data.
            return readTrackBytes(offset, at, destination, wanted);
        }
        at += header.dataSize;
        if (position == header.sectorCount - 1) {
            return 0;
        }
    }
}

std::int32_t D88Image::readRun(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                               std::int32_t n, std::uint8_t* destination, std::int32_t length)
{
    if (n < 0 || n > maxSizeCode) {
        return 0;
    }
    std::int32_t chunk = 128 << n;
    std::int32_t completed = 0;
    SectorPosition at{track, c, h, r};
    while (completed < length) {
        chunk = std::min(chunk, length - completed);
        if (readSector(at.track, at.c, at.h, at.r, n, destination + completed, chunk) < chunk) {
            return completed;
        }
        completed += chunk;
        at = nextInRun(at, firstSector, lastSector);
    }
    return completed;
}

// Visits the headers of a track in track order until visit returns false, a
// header cannot be read whole, or the header at the position its own sector
// count names has been visited. Unlike a search, the walk does not stop at a
// sector count of 0.
template <typename Visit>
void D88Image::walkTrack(std::int32_t track, Visit visit)
{
    std::uint32_t offset = 0;
    if (!enterTrack(track, offset)) {
        return;
    }
    std::int64_t at = trackStart(offset);
    for (std::int64_t position = 0;; ++position) {
        std::uint8_t raw[SectorHeader::size];
        if (readTrackBytes(offset, at, raw, SectorHeader::size) != SectorHeader::size) {
            return;
        }
        const SectorHeader header = SectorHeader::decode(raw);
        if (!visit(raw, header)) {
            return;
        }
        at += SectorHeader::size + header.dataSize;
        if (position == header.sectorCount - 1) {
            return;
        }
    }
}

std::int32_t D88Image::listSectorIds(std::int32_t track, std::uint8_t* destination, std::int32_t capacity)
{
    std::int32_t stored = 0;
    if (capacity < 4) {
        return stored;
    }
    walkTrack(track, [&](const std::uint8_t* raw, const SectorHeader&) {
        std::memcpy(destination + stored, raw, 4);
        stored += 4;
        return static_cast<std::int64_t>(stored) + 4 <= capacity;
    });
    return stored;
}

std::int32_t D88Image::listSectorHeaders(std::int32_t track, SectorHeader* destination, std::int32_t capacity)
{
    std::int32_t stored = 0;
    if (capacity < 1) {
        return stored;
    }
    walkTrack(track, [&](const std::uint8_t*, const SectorHeader& header) {
        destination[stored] = header;
        ++stored;
        return stored < capacity;
    });
    return stored;
}
