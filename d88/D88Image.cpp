#include "d88/D88Image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "d88/SectorHeader.h"
#include "d88/SectorPosition.h"

namespace {

constexpr std::int32_t maxSizeCode = SectorHeader::maxSizeCode;

}  // namespace

// Made here rather than in the header: a reader built where it is declared
// would be laid out byte for byte in the program file (its window, headers
// and runs, some 80 KiB), where now it takes no room until the program runs.
D88Image::D88Image() noexcept = default;

D88Image::~D88Image() { close(); }

void D88Image::close()
{
    file.close();
    source = nullptr;
    numDisks = 0;
    media = -1;
    selected = -1;
    directoryBlock = false;
    refusal = 0;
    forgetTrackBytes();
}

// What the window and the remembered headers hold came from the file as it
// was; a new image or a new selection reads it again, but the first disk's
// first selection keeps the directory's block.
void D88Image::forgetTrackBytes(bool keepWindow)
{
    if (!keepWindow) {
        windowFilled = 0;
    }
    diskFilled = false;
    headersOffset = 0;
    runCount = 0;
    headerCount = 0;
}

bool D88Image::open(const char* path)
{
    // A second open replaces the image; a null path only closes it.
    close();
    if (path == nullptr) {
        return true;
    }
    if (!file.open(path)) {
        return false;
    }
    // A pipe cannot be read at a position: it is read whole first.
    if (!file.holdStream(refusal)) {
        // Too large for the memory at hand, it cannot be opened.
        refusal = refusal == ENOMEM ? 0 : refusal;
        file.close();
        return false;
    }
    source = &file;
    return buildDirectory();
}

bool D88Image::open(ByteSource& bytes)
{
    close();
    source = &bytes;
    return buildDirectory();
}

bool D88Image::buildDirectory()
{
    std::int64_t offset = 0;
    numDisks = 0;
    // One block into the window: the headers that lie whole in it are not
    // read again, and the first disk's first track often starts there. A
    // block that ends early ends the directory; a refused one is asked again
    // a header at a time.
    bool blockEnded = false;
    if (source->size() >= DiskHeader::size) {
        const auto asked = static_cast<std::int32_t>(std::min<std::int64_t>(blockSize, source->size()));
        windowStart = 0;
        const SourceRead block = readSource(0, window, asked);
        windowFilled = block.count;
        blockEnded = block.count < asked && block.error == 0;
        directoryBlock = true;
    }
    // A header that would end past the image's size is not read: it cannot
    // arrive whole.
    while (numDisks < maxDisks && offset + DiskHeader::size <= source->size()) {
        std::uint8_t* raw = diskHeaders[numDisks];
        if (offset + DiskHeader::size <= windowFilled) {
            std::memcpy(raw, window + offset, DiskHeader::size);
        } else if (blockEnded) {
            break;
        } else {
            const SourceRead read = readSource(offset, raw, DiskHeader::size);
            if (read.error != 0) {
                refusal = read.error;
                return false;
            }
            if (read.count != DiskHeader::size) {
                break;
            }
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
    return true;
}

bool D88Image::selectDisk(std::int32_t index)
{
    if (source == nullptr) {
        return false;
    }
    // Every track is read from the file again, but where the first selection
    // after open is of the first disk: the directory's block is its first.
    const bool keepBlock = directoryBlock && index == 0;
    directoryBlock = false;
    forgetTrackBytes(keepBlock);
    diskOffset = -1;
    media = -1;
    selected = -1;
    diskSize = 0;
    std::memset(name, 0, DiskHeader::nameLength);
    if (index < 0 || index >= numDisks) {
        return false;
    }

    // The header as open read it.
    const std::uint8_t* raw = diskHeaders[index];
    for (int track = 0; track < trackCount; ++track) {
        trackOffsets[track] = static_cast<std::int32_t>(DiskHeader::trackOffset(raw, track));
    }
    media = DiskHeader::mediaType(raw);
    diskSize = static_cast<std::int32_t>(DiskHeader::diskSize(raw));
    diskOffset = diskOffsets[index];
    selected = index;
    for (int i = 0; i < DiskHeader::nameLength && raw[i] != 0; ++i) {
        name[i] = static_cast<char>(raw[i]);
    }
    return true;
}

std::int32_t D88Image::diskOffsetAt(std::int32_t index) const
{
    return index >= 0 && index < numDisks ? diskOffsets[index] : -1;
}

void D88Image::setSectorRange(std::int32_t first, std::int32_t last)
{
    firstSector = first;
    lastSector = last;
}

bool D88Image::enterTrack(std::int32_t track, std::uint32_t& offset, ReadOutcome& outcome) const
{
    if (source == nullptr) {
        outcome.stop = ReadOutcome::Stop::noImage;
        return false;
    }
    if (track < 0 || track >= trackCount) {
        outcome.stop = ReadOutcome::Stop::trackOutsideTable;
        return false;
    }
    // Offsets compare as unsigned: one with its top bit set is far past any disk.
    offset = static_cast<std::uint32_t>(trackOffsets[track]);
    outcome.trackOffset = offset;
    if (offset == 0) {
        outcome.stop = ReadOutcome::Stop::trackAbsent;
        return false;
    }
    if (offset > static_cast<std::uint32_t>(diskSize)) {
        outcome.stop = ReadOutcome::Stop::trackOutsideDisk;
        return false;
    }
    return true;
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

// Every read of the image, none of it past the image's end.
SourceRead D88Image::readSource(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    const std::int64_t size = source->size();
    if (position >= size) {
        return {};
    }
    return source->readAt(position, destination, static_cast<std::int32_t>(std::min<std::int64_t>(count, size - position)));
}

// Every header and data byte of a track comes through here; only bytes that
// came from the file are copied and counted. A read inside the window is a
// copy, one larger than the window goes straight to the destination, and any
// other fills the window from the bytes asked for on (the headers before them
// are remembered, and a run reads forward), reading:
//   the disk's first fill                         one block, all a boot sector costs
//   going on from the window, or past the track   the whole window: runs and searches go a window at a time
//   any other                                     up to the track's end: a track in one read
std::int32_t D88Image::readTrackBytes(std::uint32_t offset, std::int64_t position, std::uint8_t* destination,
                                      std::int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    const std::int64_t end = position + count;
    std::int64_t windowEnd = windowStart + windowFilled;
    if (position >= windowStart && end <= windowEnd) {
        // From the directory's block, this is the disk's first block.
        diskFilled = true;
        std::memcpy(destination, window + (position - windowStart), static_cast<std::size_t>(count));
        return count;
    }
    if (count > windowSize) {
        const SourceRead read = readSource(position, destination, count);
        refusal = read.error != 0 ? read.error : refusal;
        return read.count;
    }
    // The window now starts at the bytes asked for, with what it held from
    // them on when the fill goes on from its end.
    const bool goingOn = windowFilled > 0 && position >= windowStart && position <= windowEnd;
    const auto kept = static_cast<std::int32_t>(goingOn ? windowEnd - position : 0);
    if (kept > 0) {
        std::memmove(window, window + (position - windowStart), static_cast<std::size_t>(kept));
    }
    windowStart = position;
    windowFilled = kept;
    windowEnd = position + kept;
    const std::int64_t trackStop = trackEnd(offset);
    std::int64_t fillEnd = trackStop;
    if (!diskFilled) {
        fillEnd = windowEnd + blockSize;
    } else if (goingOn || windowEnd >= trackStop) {
        fillEnd = windowStart + windowSize;
    }
    fillEnd = std::min(std::max(fillEnd, end), windowStart + windowSize);
    diskFilled = true;
    SourceRead fill = readSource(windowEnd, window + (windowEnd - windowStart),
                                 static_cast<std::int32_t>(fillEnd - windowEnd));
    windowFilled += fill.count;
    // A refused fill is asked again for only the bytes wanted that did not
    // arrive: a failing stretch past them does not take them down with it.
    windowEnd = windowStart + windowFilled;
    if (fill.error != 0 && windowEnd < end) {
        fill = readSource(windowEnd, window + (windowEnd - windowStart), static_cast<std::int32_t>(end - windowEnd));
        windowFilled += fill.count;
    }
    if (fill.error != 0 && windowStart + windowFilled < end) {
        refusal = fill.error;
    }
    const std::int64_t arrived = windowStart + windowFilled - position;
    if (arrived <= 0) {
        return 0;
    }
    const auto copied = static_cast<std::int32_t>(std::min<std::int64_t>(arrived, count));
    std::memcpy(destination, window + (position - windowStart), static_cast<std::size_t>(copied));
    return copied;
}

// Visits the headers of the track at offset in track order, with each one's
// file position, until visit returns false, a header cannot be read whole,
// or the header at the position its own sector count names was visited.
// The first headers of the track walked last are remembered, since a run's
// chunks each walk their track from its start. With passOverEqual, visit
// answers alike for equal headers and does nothing else, so a remembered run
// of them is visited once and ends the walk only where its sector count
// says. The walk begins after the track's first fromRun remembered runs,
// which the caller has seen.
template <bool passOverEqual, typename Visit>
void D88Image::walkHeaders(std::uint32_t offset, Visit visit, std::int32_t fromRun)
{
    if (headersOffset != offset) {
        headersOffset = offset;
        runCount = 0;
        headerCount = 0;
        fromRun = 0;
    }
    std::int64_t at = trackStart(offset);
    std::int64_t position = 0;
    if (fromRun > 0) {
        // Where the run before it ends.
        const SectorHeader& header = runHeaders[fromRun - 1];
        const std::int64_t start = fromRun > 1 ? runEnds[fromRun - 2] : 0;
        position = runEnds[fromRun - 1];
        at = runStarts[fromRun - 1] + (position - start) * (SectorHeader::size + header.dataSize);
    }
    for (std::int64_t run = fromRun;;) {
        // The remembered runs from position on.
        for (; run < runCount; ++run) {
            const SectorHeader& header = runHeaders[run];
            const std::int64_t end = runEnds[run];
            const std::int64_t step = SectorHeader::size + header.dataSize;
            const std::int64_t last = header.sectorCount - 1;
            if (passOverEqual) {
                if (!visit(header, at) || (last >= position && last < end)) {
                    return;
                }
                at += (end - position) * step;
                position = end;
            } else {
                for (; position < end; ++position) {
                    if (!visit(header, at) || position == last) {
                        return;
                    }
                    at += step;
                }
            }
        }
        // The header that follows, from the window or the file.
        SectorHeader header;
        if (!headerInWindow(at, header)) {
            std::uint8_t raw[SectorHeader::size];
            if (readTrackBytes(offset, at, raw, SectorHeader::size) != SectorHeader::size) {
                return;
            }
            header = SectorHeader::decode(raw);
        }
        const std::int32_t runsBefore = runCount;
        if (position == headerCount && rememberHeader(header, at)) {
            // Once a header has joined the run before it, the equal headers
            // that follow in the window join it at once. The last run, from
            // position on, is walked above.
            run = runCount - 1;
            if (passOverEqual && runCount == runsBefore) {
                extendRun(header, at + SectorHeader::size + header.dataSize);
            }
            continue;
        }
        // Past what can be remembered, each header alone.
        if (!visit(header, at) || position == header.sectorCount - 1) {
            return;
        }
        at += SectorHeader::size + header.dataSize;
        ++position;
    }
}

// Most headers lie in the window: decoded where they are.
bool D88Image::headerInWindow(std::int64_t at, SectorHeader& header) const
{
    if (at < windowStart || at + SectorHeader::size > windowStart + windowFilled) {
        return false;
    }
    header = SectorHeader::decode(window + (at - windowStart));
    return true;
}

// Adds to the last remembered run, which header's is, the headers equal to it
// that follow one another from next on and lie whole in the window. So a
// long run is remembered a window at a time; the walks still end where the
// run's sector count says.
void D88Image::extendRun(const SectorHeader& header, std::int64_t next)
{
    const std::int64_t step = SectorHeader::size + header.dataSize;
    std::int64_t added = 0;
    SectorHeader following;
    while (headerInWindow(next, following) && following.sameAs(header)) {
        ++added;
        next += step;
    }
    runEnds[runCount - 1] += added;
    headerCount += added;
}

// Adds the header that follows the remembered ones to them: to the last run
// when it equals that run's header, else as a new run while there is room.
bool D88Image::rememberHeader(const SectorHeader& header, std::int64_t at)
{
    if (runCount > 0 && runHeaders[runCount - 1].sameAs(header)) {
        ++runEnds[runCount - 1];
    } else if (runCount < rememberedRuns) {
        runHeaders[runCount] = header;
        runStarts[runCount] = at;
        runEnds[runCount] = headerCount + 1;
        ++runCount;
    } else {
        return false;
    }
    ++headerCount;
    return true;
}

std::int32_t D88Image::readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                  std::int32_t n, std::uint8_t* destination, std::int32_t maximum)
{
    return readSectorOutcome(track, c, h, r, n, destination, maximum).count;
}

SourceRead D88Image::readImageBytes(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    refusal = 0;
    if (source == nullptr || position < 0 || count <= 0) {
        return {};
    }
    const SourceRead read = readSource(position, destination, count);
    refusal = read.error;
    return read;
}

ReadOutcome D88Image::readSectorOutcome(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                        std::int32_t n, std::uint8_t* destination, std::int32_t maximum)
{
    SectorHeader unused;
    return findSector(track, c, h, r, n, destination, maximum, unused);
}

// readSectorOutcome, which also gives the header of the sector it found. A
// search or a copy that a refused read cut short stops there, whatever it
// would have found.
ReadOutcome D88Image::findSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                 std::int32_t n, std::uint8_t* destination, std::int32_t maximum,
                                 SectorHeader& foundHeader)
{
    refusal = 0;
    ReadOutcome outcome = searchTrack(track, c, h, r, n, destination, maximum, foundHeader);
    if (refusal != 0) {
        outcome.stop = ReadOutcome::Stop::readRefused;
        outcome.error = refusal;
    }
    return outcome;
}

ReadOutcome D88Image::searchTrack(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                  std::int32_t n, std::uint8_t* destination, std::int32_t maximum,
                                  SectorHeader& foundHeader)
{
    ReadOutcome outcome;
    outcome.at = {track, c, h, r};
    outcome.wanted = maximum;
    std::uint32_t offset = 0;
    if (!enterTrack(track, offset, outcome)) {
        return outcome;
    }
    // What a found sector gives; the search below ends with one or none.
    const auto found = [&](std::int64_t at, const SectorHeader& header) {
        foundHeader = header;
        const std::int32_t size = std::min<std::int32_t>(header.dataSize, maximum);
        // Count only what arrived: an image may end inside the data.
        outcome.count = readTrackBytes(offset, at + SectorHeader::size, destination, size);
        outcome.got = outcome.count;
        if (outcome.count < maximum) {
            outcome.stop = outcome.count == 0 ? ReadOutcome::Stop::sectorMissing : ReadOutcome::Stop::sectorShort;
        } else {
            outcome.stop = ReadOutcome::Stop::none;
        }
    };
    outcome.stop = ReadOutcome::Stop::sectorMissing;
    // The remembered runs of the track first, one test of each run's
    // identification and one of where it ends the search, as the walk below
    // would visit them; the walk goes on after them.
    std::int32_t fromRun = 0;
    if (headersOffset == offset) {
        const bool inRange = (c | h | r | n) >= 0 && (c | h | r | n) <= 0xFF;
        const std::uint32_t wanted = inRange ? SectorHeader::key(c, h, r, n) : 0;
        std::int64_t start = 0;
        for (; fromRun < runCount; ++fromRun) {
            const SectorHeader& header = runHeaders[fromRun];
            if (header.endsSearch()) {
                return outcome;
            }
            if (inRange && header.key() == wanted) {
                found(runStarts[fromRun], header);
                return outcome;
            }
            const std::int64_t last = header.sectorCount - 1;
            if (last >= start && last < runEnds[fromRun]) {
                return outcome;
            }
            start = runEnds[fromRun];
        }
    }
    // The search lets pass, with nothing done, every header that does not end
    // it: so it passes over equal headers alike.
    walkHeaders<true>(offset, [&](const SectorHeader& header, std::int64_t at) {
        if (header.endsSearch()) {
            return false;
        }
        if (!header.matches(c, h, r, n)) {
            return true;
        }
        found(at, header);
        return false;
    }, fromRun);
    return outcome;
}

std::int32_t D88Image::readRun(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                               std::int32_t n, std::uint8_t* destination, std::int32_t length)
{
    return readRunOutcome(track, c, h, r, n, destination, length).count;
}

ReadOutcome D88Image::readRunOutcome(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                     std::int32_t n, std::uint8_t* destination, std::int32_t length)
{
    RunHeaders unused;
    return readRunOutcome(track, c, h, r, n, destination, length, unused);
}

ReadOutcome D88Image::readRunOutcome(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                     std::int32_t n, std::uint8_t* destination, std::int32_t length,
                                     RunHeaders& copied)
{
    copied.count = 0;
    refusal = 0;
    ReadOutcome outcome;
    outcome.at = {track, c, h, r};
    if (n < 0 || n > maxSizeCode) {
        outcome.stop = ReadOutcome::Stop::sizeCode;
        return outcome;
    }
    std::int32_t chunk = SectorHeader::sizeOfCode(n);
    std::int32_t completed = 0;
    SectorPosition at{track, c, h, r};
    while (completed < length) {
        chunk = std::min(chunk, length - completed);
        SectorHeader header;
        ReadOutcome sector = findSector(at.track, at.c, at.h, at.r, n, destination + completed, chunk, header);
        if (sector.count < chunk) {
            // The sector's outcome says where and why; the run counts its
            // whole chunks only.
            sector.count = completed;
            return sector;
        }
        if (copied.count < copied.capacity) {
            copied.headers[copied.count] = header;
        }
        ++copied.count;
        completed += chunk;
        at = nextInRun(at, firstSector, lastSector);
    }
    outcome.count = completed;
    return outcome;
}

// The headers of a track as walkHeaders visits them. Unlike a search, the
// walk does not stop at a sector count of 0.
template <typename Visit>
void D88Image::walkTrack(std::int32_t track, Visit visit)
{
    std::uint32_t offset = 0;
    ReadOutcome unused;
    refusal = 0;
    if (enterTrack(track, offset, unused)) {
        walkHeaders<false>(offset, [&](const SectorHeader& header, std::int64_t) { return visit(header); }, 0);
    }
}

std::int32_t D88Image::listSectorIds(std::int32_t track, std::uint8_t* destination, std::int32_t capacity)
{
    std::int32_t stored = 0;
    if (capacity < 4) {
        return stored;
    }
    walkTrack(track, [&](const SectorHeader& header) {
        destination[stored] = header.c;
        destination[stored + 1] = header.h;
        destination[stored + 2] = header.r;
        destination[stored + 3] = header.n;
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
    walkTrack(track, [&](const SectorHeader& header) {
        destination[stored] = header;
        ++stored;
        return stored < capacity;
    });
    return stored;
}

ReadOutcome D88Image::readListedSector(std::int32_t track, std::int32_t index, SectorHeader& header,
                                       std::uint8_t* destination, std::int32_t maximum)
{
    ReadOutcome outcome;
    outcome.at.track = track;
    outcome.stop = ReadOutcome::Stop::sectorMissing;
    std::uint32_t offset = 0;
    refusal = 0;
    if (!enterTrack(track, offset, outcome) || index < 0) {
        return outcome;
    }
    std::int32_t seen = 0;
    std::int64_t found = -1;
    walkHeaders<false>(offset, [&](const SectorHeader& listed, std::int64_t at) {
        if (seen++ < index) {
            return true;
        }
        header = listed;
        found = at;
        return false;
    }, 0);
    if (found >= 0) {
        outcome.at = {track, header.c, header.h, header.r};
        outcome.wanted = std::min<std::int32_t>(header.dataSize, maximum < 0 ? 0 : maximum);
        // Only what arrived: an image may end inside the data.
        outcome.count = readTrackBytes(offset, found + SectorHeader::size, destination, outcome.wanted);
        outcome.got = outcome.count;
        outcome.stop = outcome.count < outcome.wanted ? ReadOutcome::Stop::sectorShort : ReadOutcome::Stop::none;
    }
    if (refusal != 0) {
        outcome.stop = ReadOutcome::Stop::readRefused;
        outcome.error = refusal;
    }
    return outcome;
}
