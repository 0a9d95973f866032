#include "info/facts/ImageFacts.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "archive/Inflater.h"
#include "d88/D88Image.h"
#include "d88/SectorPosition.h"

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

// Each identification met more than once, with how often.
std::vector<DuplicateId> findDuplicates(const std::vector<SectorHeader>& headers)
{
    std::vector<DuplicateId> duplicates;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::uint32_t key = headers[i].key();
        bool seenBefore = false;
        for (std::size_t j = 0; j < i && !seenBefore; ++j) {
            seenBefore = headers[j].key() == key;
        }
        if (seenBefore) {
            continue;
        }
        std::int32_t count = 1;
        for (std::size_t j = i + 1; j < headers.size(); ++j) {
            count += headers[j].key() == key ? 1 : 0;
        }
        if (count > 1) {
            const SectorHeader& header = headers[i];
            duplicates.push_back({header.c, header.h, header.r, header.n, count});
        }
    }
    return duplicates;
}

// Headers read from past their track say nothing of it: only those that
// start inside it are counted.
void countMarks(const TrackFacts& track, SectorMarks& marks)
{
    std::int64_t at = track.offset;
    for (const SectorHeader& header : track.headers) {
        if (at >= track.end) {
            break;
        }
        ++marks.statusCounts[header.status];
        marks.deleted += header.hasDeletedMark() ? 1 : 0;
        const bool single = header.density == SectorHeader::singleDensity;
        marks.singleDensity += single ? 1 : 0;
        marks.otherDensity += single || header.density == SectorHeader::doubleDensity ? 0 : 1;
        at += SectorHeader::size + header.dataSize;
    }
}

void listTracks(D88Image& reader, DiskFacts& disk)
{
    disk.listed = true;
    SectorHeader headers[TrackFacts::listCapacity];
    for (std::int32_t i = 0; i < disk.presentCount; ++i) {
        TrackFacts track;
        track.track = disk.presentTracks[i];
        track.offset = static_cast<std::uint32_t>(reader.trackOffsetAt(track.track));
        track.end = reader.trackEndOffset(track.offset);
        track.outsideDisk = track.offset > disk.size;
        if (!track.outsideDisk) {
            const std::int32_t listed = reader.listSectorHeaders(track.track, headers, TrackFacts::listCapacity);
            track.readError = reader.readError();
            track.headers.assign(headers, headers + listed);
            track.duplicates = findDuplicates(track.headers);
            countMarks(track, disk.marks);
        }
        disk.tracks.push_back(std::move(track));
    }
}

// A sector a run copied: its track and its header's identification.
struct RunSector {
    std::int32_t track = 0;
    std::uint32_t key = 0;
};

// One cut's run, read as d88cut's cutFile reads it, with the headers of the
// sectors it copied (room for maxRunSectors), and with the listing the
// track and identification of each; with hashes, the bytes cutFile writes
// are hashed.
void readCut(D88Image& reader, const CutRequest& cut, std::uint8_t* buffer, const FactsWanted& wanted,
             SectorHeader* copiedHeaders, CutFacts& facts, std::vector<RunSector>& runSectors)
{
    facts.cut = cut;
    RunHeaders copied;
    copied.headers = copiedHeaders;
    copied.capacity = maxRunSectors;
    const CutRun read = readCutRun(reader, cut, buffer, copied);
    facts.state = read.state;
    facts.run = read.run;
    // The run steps as readRun does, so its sectors' tracks follow from its
    // start.
    SectorPosition at{cut.track, cut.c, cut.h, cut.r};
    const std::int32_t stored = std::min(copied.count, copied.capacity);
    // Most runs copy no sector that is not plain: then, without the
    // listing, no step is needed.
    const bool anyFlagged =
        std::any_of(copiedHeaders, copiedHeaders + stored, [](const SectorHeader& header) { return header.flagged(); });
    for (std::int32_t i = 0; (anyFlagged || wanted.listing) && i < stored; ++i) {
        if (copiedHeaders[i].flagged()) {
            facts.flagged.push_back({at.track, copiedHeaders[i]});
        }
        if (wanted.listing) {
            runSectors.push_back({at.track, copiedHeaders[i].key()});
        }
        at = nextInRun(at, reader.sectorRangeFirst(), reader.sectorRangeLast());
    }
    if (facts.state == CutState::complete || facts.state == CutState::shortRun) {
        const std::uint8_t* written = buffer + cut.skip;
        if (wanted.cutHashes) {
            facts.sha1 = Sha1::of(written, static_cast<std::size_t>(cut.length));
        }
        if (wanted.cutBytes) {
            facts.written.assign(written, written + cut.length);
        }
    }
}

// Where each sector of a run lies in the listing: in its track, the first
// header with its identification.
void placeCopied(const DiskFacts& disk, const std::vector<RunSector>& runSectors, CutFacts& facts)
{
    for (const RunSector& sector : runSectors) {
        const auto track = std::find_if(disk.tracks.begin(), disk.tracks.end(),
                                        [&sector](const TrackFacts& listed) { return listed.track == sector.track; });
        if (track == disk.tracks.end()) {
            continue;
        }
        const auto header = std::find_if(track->headers.begin(), track->headers.end(),
                                         [&sector](const SectorHeader& listed) { return listed.key() == sector.key; });
        if (header != track->headers.end()) {
            facts.copied.push_back({sector.track, static_cast<std::int32_t>(header - track->headers.begin())});
        }
    }
}

void readDisk(D88Image& reader, std::int32_t index, std::uint8_t* buffer, SectorHeader* copiedHeaders,
              const FactsWanted& wanted, DiskFacts& disk)
{
    disk.index = index;
    disk.kind = recogniseDisk(reader, index, buffer, disk.boot);
    disk.offset = static_cast<std::uint32_t>(reader.diskOffsetAt(index));
    disk.size = static_cast<std::uint32_t>(reader.currentDiskSize());
    disk.mediaType = static_cast<unsigned>(reader.mediaType() & 0xFF);
    if (const std::uint8_t* header = reader.currentDiskHeader(); header != nullptr) {
        disk.writeProtect = DiskHeader::writeProtect(header);
        std::copy(header + DiskHeader::reservedAt, header + DiskHeader::reservedAt + DiskHeader::reservedLength,
                  disk.reserved.begin());
    }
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
    // The cuts are read first, as d88cut reads them; where their sectors
    // lie in the listing is found once it is made.
    std::vector<RunSector> runSectors[maxDiskACuts];
    if (disk.kind == DiskKind::diskA) {
        CutRequest cuts[maxDiskACuts];
        disk.cutCount = listDiskACuts(cuts);
        for (std::int32_t i = 0; i < disk.cutCount; ++i) {
            readCut(reader, cuts[i], buffer, wanted, copiedHeaders, disk.cuts[i], runSectors[i]);
        }
    }
    if (wanted.listing) {
        listTracks(reader, disk);
        for (std::int32_t i = 0; i < disk.cutCount; ++i) {
            placeCopied(disk, runSectors[i], disk.cuts[i]);
        }
    }
}

// One disk's hashes over its part of the file and, when wanted, over the
// same bytes with the write-protect byte set the other way.
struct DiskHashing {
    Sha1 sha1;
    std::uint32_t crc = 0;
    bool otherProtection = false;
    std::int64_t protectionAt = 0;
    std::uint8_t otherByte = 0;
    Sha1 otherSha1;
    std::uint32_t otherCrc = 0;
};

void addOther(DiskHashing& hashing, const std::uint8_t* bytes, std::size_t count)
{
    hashing.otherSha1.add(bytes, count);
    hashing.otherCrc = crc32Of(hashing.otherCrc, bytes, count);
}

// A piece of the disk's bytes, from position from on, as the other
// protection has them: the same but for the write-protect byte.
void addOtherProtection(DiskHashing& hashing, const std::uint8_t* piece, std::int64_t from, std::size_t count)
{
    const std::int64_t before = hashing.protectionAt - from;
    if (before < 0 || before >= static_cast<std::int64_t>(count)) {
        addOther(hashing, piece, count);
        return;
    }
    const auto kept = static_cast<std::size_t>(before);
    addOther(hashing, piece, kept);
    addOther(hashing, &hashing.otherByte, 1);
    addOther(hashing, piece + kept + 1, count - kept - 1);
}

// The sector asked for, read through the reader as the listing walks its
// track; its disk is the current one.
ChosenSector readChosen(D88Image& reader, const SectorChoice& choice, std::uint8_t* buffer)
{
    ChosenSector chosen;
    chosen.choice = choice;
    chosen.read = reader.readListedSector(choice.at.track, choice.at.index, chosen.header, buffer, transferBufferSize);
    chosen.bytes.assign(buffer, buffer + chosen.read.count);
    return chosen;
}

// The whole file read once, in blocks of the buffer's size: its CRC-32 and
// SHA-1, and each disk's over the part of it that the disk takes. A disk
// that takes the whole file, as most do, has the file's. With the other
// protection's hashes, each disk whose write-protect byte is 0x00 or 0x10
// is hashed a second time in the same pass, with that byte swapped.
void hashFile(D88Image& reader, std::uint8_t* buffer, const FactsWanted& wanted, ImageFacts& facts)
{
    const std::int64_t size = reader.imageSize();
    const auto wholeFile = [size](const DiskFacts& disk) {
        return disk.offset == 0 && std::int64_t{disk.size} >= size;
    };
    std::vector<DiskHashing> disks(facts.disks.size());
    for (std::size_t i = 0; i < facts.disks.size(); ++i) {
        const DiskFacts& disk = facts.disks[i];
        const std::int64_t end = std::min<std::int64_t>(std::int64_t{disk.offset} + disk.size, size);
        disks[i].protectionAt = std::int64_t{disk.offset} + DiskHeader::writeProtectAt;
        disks[i].otherProtection = wanted.otherProtectionHashes && disks[i].protectionAt < end &&
                                   (disk.writeProtect == 0x00 || disk.writeProtect == 0x10);
        disks[i].otherByte = disk.writeProtect == 0x00 ? 0x10 : 0x00;
    }
    Sha1 whole;
    std::uint32_t crc = 0;
    std::int64_t position = 0;
    while (position < size) {
        const auto asked = static_cast<std::int32_t>(std::min<std::int64_t>(transferBufferSize, size - position));
        const SourceRead read = reader.readImageBytes(position, buffer, asked);
        if (read.error != 0) {
            // Hashes of bytes never read would name some other file.
            facts.readError = facts.readError != 0 ? facts.readError : read.error;
            return;
        }
        const std::int32_t got = read.count;
        if (got <= 0) {
            break;
        }
        const auto count = static_cast<std::size_t>(got);
        whole.add(buffer, count);
        crc = crc32Of(crc, buffer, count);
        const std::int64_t end = position + got;
        for (std::size_t i = 0; i < facts.disks.size(); ++i) {
            const DiskFacts& disk = facts.disks[i];
            const std::int64_t from = std::max<std::int64_t>(disk.offset, position);
            const std::int64_t to = std::min<std::int64_t>(std::int64_t{disk.offset} + disk.size, end);
            if (from >= to) {
                continue;
            }
            const std::uint8_t* piece = buffer + (from - position);
            const auto pieceCount = static_cast<std::size_t>(to - from);
            DiskHashing& hashing = disks[i];
            if (!wholeFile(disk)) {
                hashing.sha1.add(piece, pieceCount);
                hashing.crc = crc32Of(hashing.crc, piece, pieceCount);
            }
            if (hashing.otherProtection) {
                addOtherProtection(hashing, piece, from, pieceCount);
            }
        }
        position = end;
    }
    facts.crc32 = crc;
    facts.sha1 = whole.finish();
    for (std::size_t i = 0; i < facts.disks.size(); ++i) {
        DiskFacts& disk = facts.disks[i];
        DiskHashing& hashing = disks[i];
        disk.crc32 = wholeFile(disk) ? *facts.crc32 : hashing.crc;
        disk.sha1 = wholeFile(disk) ? *facts.sha1 : hashing.sha1.finish();
        if (hashing.otherProtection) {
            disk.otherProtectionCrc32 = hashing.otherCrc;
            disk.otherProtectionSha1 = hashing.otherSha1.finish();
        }
    }
}

// The first read the system refused, in the order d88cut reads: the boot
// sector and the cuts of each disk, then the listing.
int firstRefusal(const DiskFacts& disk)
{
    if (disk.boot.stop == ReadOutcome::Stop::readRefused) {
        return disk.boot.error;
    }
    const CutFacts* cutsEnd = disk.cuts + disk.cutCount;
    const CutFacts* cut =
        std::find_if(disk.cuts, cutsEnd, [](const CutFacts& facts) { return facts.state == CutState::unread; });
    if (cut != cutsEnd) {
        return cut->run.error;
    }
    const auto track = std::find_if(disk.tracks.begin(), disk.tracks.end(),
                                    [](const TrackFacts& facts) { return facts.readError != 0; });
    return track != disk.tracks.end() ? track->readError : 0;
}

}  // namespace

ImageFacts gatherImageFacts(D88Image& reader, std::uint8_t* buffer, SectorHeader* copiedHeaders,
                            ImagePlace place, const FactsWanted& wanted, int directoryError)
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
        DiskFacts& disk = facts.disks[static_cast<std::size_t>(index)];
        readDisk(reader, index, buffer, copiedHeaders, wanted, disk);
        facts.readError = facts.readError != 0 ? facts.readError : firstRefusal(disk);
        if (wanted.sector && wanted.sector->disk == index) {
            facts.chosen = readChosen(reader, *wanted.sector, buffer);
        }
    }
    facts.directoryError = directoryError;
    facts.readError = facts.readError != 0 ? facts.readError : directoryError;
    // An image that could not be read whole has no hashes.
    if (wanted.fileHashes && facts.readError == 0) {
        hashFile(reader, buffer, wanted, facts);
    }
    return facts;
}
