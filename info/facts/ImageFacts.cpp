#include "info/facts/ImageFacts.h"

#include <utility>

#include "d88/D88Image.h"

static_assert(ImageFacts::maxDisks == D88Image::maxDisks);

namespace {

constexpr std::uint32_t entryAt(std::int32_t track)
{
    return DiskHeader::trackTableAt + 4 * static_cast<std::uint32_t>(track);
}

// The table's length, its first track's start and its present tracks,
// found together: an entry counts when it lies before the smallest offset
// of the entries before it.
void readTrackTable(const D88Image& reader, DiskFacts& disk)
{
    std::uint32_t start = DiskHeader::size;
    std::int32_t length = 0;
    while (length < D88Image::trackCount && entryAt(length) < start) {
        const auto offset = static_cast<std::uint32_t>(reader.trackOffsetAt(length));
        if (offset != 0) {
            disk.presentTracks[disk.presentCount++] = length;
            start = offset < start ? offset : start;
        }
        ++length;
    }
    disk.tableLength = length;
    disk.firstTrackStart = start;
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

void readDisk(D88Image& reader, std::int32_t index, std::uint8_t* buffer, FactsWanted wanted, DiskFacts& disk)
{
    disk.index = index;
    disk.kind = recogniseDisk(reader, index, buffer, disk.boot);
    disk.offset = static_cast<std::uint32_t>(reader.diskOffsetAt(index));
    disk.size = static_cast<std::uint32_t>(reader.currentDiskSize());
    disk.mediaType = static_cast<unsigned>(reader.mediaType() & 0xFF);
    const char* name = reader.diskName();
    for (int i = 0; i < DiskHeader::nameLength && name[i] != 0; ++i) {
        disk.name[i] = name[i];
    }
    if (wanted.trackTable || wanted.listing) {
        readTrackTable(reader, disk);
    }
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
            const std::int32_t length = cut.skip + cut.length;
            facts.run = reader.readRunOutcome(cut.track, cut.c, cut.h, cut.r, cut.n, buffer, length);
            if (facts.run.count != length) {
                facts.state = facts.run.count == 0 ? CutState::notCut : CutState::shortRun;
            }
        }
    }
    if (wanted.listing) {
        listTracks(reader, disk);
    }
}

}  // namespace

ImageFacts gatherImageFacts(D88Image& reader, std::uint8_t* buffer, ImagePlace place, FactsWanted wanted)
{
    ImageFacts facts;
    facts.place = std::move(place);
    if (facts.place.member) {
        facts.size = facts.place.memberSize;
    } else if (reader.imageSize() != ByteSource::unknownSize) {
        facts.size = static_cast<std::uint64_t>(reader.imageSize());
    }
    const std::int32_t count = reader.diskCount();
    // Each disk's facts are made where they stay.
    facts.disks.resize(static_cast<std::size_t>(count));
    for (std::int32_t index = 0; index < count; ++index) {
        readDisk(reader, index, buffer, wanted, facts.disks[static_cast<std::size_t>(index)]);
    }
    return facts;
}
