#include "web/PageReading.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "d88/DiskHeader.h"
#include "d88/MemorySource.h"
#include "info/report/FullReport.h"
#include "info/report/ReportText.h"
#include "info/text/JsonText.h"
#include "info/text/MemberName.h"
#include "info/walk/ImageNames.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"
#include "web/PageSource.h"

// Everything goes to the page through one call: what it is, two runs of
// bytes (texts are UTF-8 where d88info's are) and a number.
// clang-format off
EM_JS(void, jsEmit, (const char* kind, const unsigned char* first, int firstCount, const unsigned char* second,
                     int secondCount, int number), {
    Module.d88webEmit(UTF8ToString(kind), HEAPU8.slice(first, first + firstCount),
                      HEAPU8.slice(second, second + secondCount), number);
});
EM_JS(void, jsProgress, (double done, double total), { Module.d88webProgress(done, total); });
// clang-format on

namespace {

void emit(const char* kind, const std::string& first, const std::string& second = {}, int number = 0)
{
    jsEmit(kind, reinterpret_cast<const unsigned char*>(first.data()), static_cast<int>(first.size()),
           reinterpret_cast<const unsigned char*>(second.data()), static_cast<int>(second.size()), number);
}

// The first bytes of an archive: a member's local header, or the end record
// of an archive without members.
bool startsAsArchive(ByteSource& file)
{
    std::uint8_t start[4] = {};
    if (file.readAt(0, start, sizeof start) != sizeof start || start[0] != 'P' || start[1] != 'K') {
        return false;
    }
    return (start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6);
}

// Whether the file starts as a D88 image does: with a disk header whose disk
// size takes in the header and ends inside the file.
bool startsAsImage(ByteSource& file)
{
    std::uint8_t header[DiskHeader::trackTableAt] = {};
    if (file.readAt(0, header, sizeof header) != sizeof header) {
        return false;
    }
    const std::uint32_t size = DiskHeader::diskSize(header);
    return size >= DiskHeader::size && size <= file.size();
}

bool isImageMember(const ZipMember& member)
{
    return hasImageName(member.unicodePath ? *member.unicodePath : member.rawName);
}

const char* kindName(DiskKind kind)
{
    switch (kind) {
    case DiskKind::diskA:
        return "A";
    case DiskKind::diskB:
        return "B";
    case DiskKind::passedOver:
        return "other";
    case DiskKind::noBootSector:
        break;
    }
    return "none";
}

const char* cutStateName(CutState state)
{
    switch (state) {
    case CutState::complete:
        return "complete";
    case CutState::shortRun:
        return "short";
    case CutState::notCut:
        break;
    }
    return "notCut";
}

}  // namespace

PageReading::PageReading() : buffer(transferBufferSize) {}

void PageReading::read(ByteSource& source, const std::string& name)
{
    ImagePlace place;
    place.path = name;
    const bool zipName = hasArchiveName(name);
    const bool zipStart = startsAsArchive(source);
    if (zipStart || zipName) {
        const ZipStatus status = zip.open(source);
        if (status == ZipStatus::ok || (zipStart && zipName && !startsAsImage(source))) {
            place.archive = true;
            readArchive(place, status);
            return;
        }
    }
    readImage(source, place);
}

void PageReading::finish() { emit("totals", summaryTotals(counts)); }

void PageReading::readImage(ByteSource& source, const ImagePlace& place)
{
    (void)reader.open(source);
    // What d88info's full report asks for, so that the text is its text, and
    // every track's sectors besides, for the map.
    FactsWanted wanted = FullReport(false).factsWanted();
    wanted.listing = true;
    const ImageFacts facts = gatherImageFacts(reader, buffer.data(), place, wanted);
    emit("image", printablePlace(place), fullReportText(facts, false));
    emit("summary", summaryLine(facts, counts));
    emit("map", mapFactsJson(facts));
    for (const DiskFacts& disk : facts.disks) {
        if (disk.kind == DiskKind::diskA) {
            cutDiskA(disk);
        }
    }
    (void)reader.open(nullptr);
}

// The files of a Disk A as d88cut's cutFile writes them: each run read
// into the buffer, a run that ends early padded with zeros to its full
// length, and no file where the run's first sector cannot be read.
void PageReading::cutDiskA(const DiskFacts& disk)
{
    (void)recogniseDisk(reader, disk.index, buffer.data());
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    for (std::int32_t i = 0; i < count; ++i) {
        const CutRequest& cut = cuts[i];
        const std::int32_t wanted = cut.skip + cut.length;
        const std::int32_t completed = reader.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, buffer.data(), wanted);
        if (completed == 0) {
            continue;
        }
        std::memset(buffer.data() + completed, 0, static_cast<std::size_t>(wanted - completed));
        jsEmit("file", reinterpret_cast<const unsigned char*>(cut.fileName),
               static_cast<int>(std::strlen(cut.fileName)), buffer.data() + cut.skip, static_cast<int>(cut.length),
               static_cast<int>(disk.index));
    }
}

void PageReading::unreadable(const ImagePlace& place, const std::string& reason)
{
    emit("unreadable", printablePlace(place), "d88info: " + fullReportNote(place, reason) + "\n");
    emit("summary", summaryUnreadableLine(place, counts));
}

// The members that are images, in the directory's order, each inflated
// into memory that is kept from member to member.
void PageReading::readArchive(const ImagePlace& archive, ZipStatus status)
{
    if (status != ZipStatus::ok) {
        unreadable(archive, zipStatusText(status));
        return;
    }
    // The directory is walked twice, for the last member's offset and to
    // read, and kept by neither walk.
    ZipMember member;
    double total = 0;
    while (zip.next(member)) {
        total = static_cast<double>(member.localHeaderOffset);
    }
    zip.rewind();
    while (zip.next(member)) {
        jsProgress(static_cast<double>(member.localHeaderOffset), total);
        if (!isImageMember(member)) {
            continue;
        }
        ImagePlace place = archive;
        place.member = readMemberName(member.rawName, member.utf8Flag, member.unicodePath);
        place.memberSize = member.uncompressedSize;
        const ZipStatus read = zip.read(member, memberBytes);
        if (read != ZipStatus::ok) {
            unreadable(place, zipStatusText(read, member.method));
            continue;
        }
        MemorySource bytes(memberBytes.data(), static_cast<std::int64_t>(memberBytes.size()));
        readImage(bytes, place);
    }
    jsProgress(total, total);
}

std::string mapFactsJson(const ImageFacts& facts)
{
    std::string out = "{\"disks\":[";
    for (std::size_t d = 0; d < facts.disks.size(); ++d) {
        const DiskFacts& disk = facts.disks[d];
        out += d == 0 ? "{" : ",{";
        out += "\"index\":" + std::to_string(disk.index) + ",\"name\":";
        appendJsonString(out, printableName(disk.name));
        out += ",\"kind\":\"" + std::string(kindName(disk.kind)) + "\",\"tracks\":[";
        for (std::size_t t = 0; t < disk.tracks.size(); ++t) {
            const TrackFacts& track = disk.tracks[t];
            out += t == 0 ? "{" : ",{";
            out += "\"track\":" + std::to_string(track.track) + ",\"offset\":" + std::to_string(track.offset) +
                   ",\"outside\":" + (track.outsideDisk ? "true" : "false") + ",\"sectors\":[";
            for (std::size_t s = 0; s < track.headers.size(); ++s) {
                const SectorHeader& h = track.headers[s];
                out += s == 0 ? "[" : ",[";
                out += std::to_string(h.c) + "," + std::to_string(h.h) + "," + std::to_string(h.r) + "," +
                       std::to_string(h.n) + "," + std::to_string(h.sectorCount) + "," +
                       std::to_string(h.dataSize) + "," + (h.flagged() ? "true" : "false") + ",";
                // What is not plain about it, as the listing says it.
                appendJsonString(out, sectorMarks(h, true));
                out += "]";
            }
            out += "]}";
        }
        out += "],\"cuts\":[";
        for (std::int32_t i = 0; i < disk.cutCount; ++i) {
            const CutFacts& cut = disk.cuts[i];
            out += i == 0 ? "{" : ",{";
            out += "\"name\":\"" + std::string(cut.cut.fileName) + "\",\"track\":" + std::to_string(cut.cut.track) +
                   ",\"r\":" + std::to_string(cut.cut.r) + ",\"length\":" + std::to_string(cut.cut.length) +
                   ",\"read\":" + std::to_string(cut.run.count) + ",\"state\":\"" + cutStateName(cut.state) +
                   "\"}";
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

// The page's entry: the worker hands it the file it holds (its bytes read
// in slices) or bytes in memory, with the file's name.
namespace {
PageReading& page()
{
    static PageReading reading;
    return reading;
}
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void d88webStart() { page().start(); }

EMSCRIPTEN_KEEPALIVE void d88webReadFile(const char* name, double size)
{
    PageSource source(static_cast<std::int64_t>(size));
    page().read(source, name);
}

EMSCRIPTEN_KEEPALIVE void d88webReadBytes(const char* name, const std::uint8_t* bytes, double count)
{
    MemorySource source(bytes, static_cast<std::int64_t>(count));
    page().read(source, name);
}

EMSCRIPTEN_KEEPALIVE void d88webFinish() { page().finish(); }
}
