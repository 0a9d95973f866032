#include "info/facts/ImageFacts.h"

#include <utility>

#include "d88/D88Image.h"

static_assert(ImageFacts::maxDisks == D88Image::maxDisks);

namespace {

constexpr std::uint32_t entryAt(std::int32_t track)
{
    return DiskHeader::trackTableAt + 4 * static_cast<std::uint32_t>(track);
}

// The table's length and its first track's start, found together: an entry
// counts when it lies before the smallest offset of the entries before it.
void readTrackTable(const D88Image& reader, DiskFacts& disk)
{
    std::uint32_t start = DiskHeader::size;
    std::int32_t length = 0;
    while (length < D88Image::trackCount && entryAt(length) < start) {
        const auto offset = static_cast<std::uint32_t>(reader.trackOffsetAt(length));
        if (offset != 0 && offset < start) {
            start = offset;
        }
        ++length;
    }
    disk.tableLength = length;
    disk.firstTrackStart = start;
    for (std::int32_t track = 0; track < length; ++track) {
        if (reader.trackOffsetAt(track) != 0) {
            disk.presentTracks[disk.presentCount++] = track;
        }
    }
}

void listTracks(D88Image& reader, DiskFacts& disk)
{
    SectorHeader headers[TrackFacts::listCapacity];
    for (std::int32_t i = 0; i < disk.presentCount; ++i) {
        TrackFacts track;
        track.track = disk.presentTracks[i];
        track.offset = static_cast<std::uint32_t>(reader.trackOffsetAt(track.track));
        track.end = reader.trackEndOffset(track.offset);
        track.outsideDisk = track.offset > disk.size;
        if (!track.outsideDisk) {
            const std::int32_t listed = reader.listSectorHeaders(track.track, headers, TrackFacts::listCapacity);
            track.headers.assign(headers, headers + listed);
        }
        disk.tracks.push_back(std::move(track));
    }
}

DiskFacts readDisk(D88Image& reader, std::int32_t index, std::uint8_t* buffer, bool listing)
{
    DiskFacts disk;
    disk.index = index;
    disk.kind = recogniseDisk(reader, index, buffer, disk.boot);
    disk.offset = static_cast<std::uint32_t>(reader.diskOffsetAt(index));
    disk.size = static_cast<std::uint32_t>(reader.currentDiskSize());
    disk.mediaType = static_cast<unsigned>(reader.mediaType() & 0xFF);
    const char* name = reader.diskName();
    for (int i = 0; i < DiskHeader::nameLength && name[i] != 0; ++i) {
        disk.name[i] = name[i];
    }
    readTrackTable(reader, disk);
    if (disk.kind != DiskKind::noBootSector) {
        disk.bootByte = buffer[0];
    }
    if (disk.kind == DiskKind::diskA) {
        CutRequest cuts[maxDiskACuts];
        disk.cutCount = listDiskACuts(cuts);
        for (std::int32_t i = 0; i < disk.cutCount; ++i) {
            CutFacts& facts = disk.cuts[i];
            const CutRequest& cut = cuts[i];
            facts.cut = cut;
            const std::int32_t wanted = cut.skip + cut.length;
            facts.run = reader.readRunOutcome(cut.track, cut.c, cut.h, cut.r, cut.n, buffer, wanted);
            if (facts.run.count != wanted) {
                facts.state = facts.run.count == 0 ? CutState::notCut : CutState::shortRun;
            }
        }
    }
    if (listing) {
        listTracks(reader, disk);
    }
    return disk;
}

}  // namespace

ImageFacts gatherImageFacts(D88Image& reader, std::uint8_t* buffer, const ImagePlace& place, bool listing)
{
    ImageFacts facts;
    facts.place = place;
    if (place.member) {
        facts.size = place.memberSize;
    } else if (reader.imageSize() != ByteSource::unknownSize) {
        facts.size = static_cast<std::uint64_t>(reader.imageSize());
    }
    const std::int32_t count = reader.diskCount();
    facts.disks.reserve(static_cast<std::size_t>(count));
    for (std::int32_t index = 0; index < count; ++index) {
        facts.disks.push_back(readDisk(reader, index, buffer, listing));
    }
    return facts;
}
