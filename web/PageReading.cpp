#include "web/PageReading.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "d88/MemorySource.h"
#include "info/report/FullReport.h"
#include "info/report/ReportText.h"
#include "info/text/JsonText.h"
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
    case CutState::unread:
        return "unread";
    case CutState::notCut:
        break;
    }
    return "notCut";
}

}  // namespace

PageReading::PageReading() : reading(*this) {}

void PageReading::read(ByteSource& source, const std::string& name)
{
    found = 1;
    done = 0;
    reading.readNamed(source, name);
    jsProgress(1, 1);
}

void PageReading::finish() { emit("totals", summaryTotals(counts)); }

FactsWanted PageReading::factsWanted() const
{
    // What d88info's full report asks for, so that the text is its text;
    // every track's sectors besides, for the map; and each cut's bytes, the
    // files d88cut writes.
    FactsWanted wanted = FullReport(false).factsWanted();
    wanted.listing = true;
    wanted.cutBytes = true;
    return wanted;
}

void PageReading::write(ReadingEvent&& event)
{
    switch (event.kind) {
    case ReadingEvent::Kind::image:
        image(event.facts);
        break;
    case ReadingEvent::Kind::unreadable:
        unreadable(event.place, event.text);
        break;
    case ReadingEvent::Kind::moreFound:
        // Progress as d88info counts it: the images found (an archive's
        // members), those read.
        found += event.count;
        break;
    case ReadingEvent::Kind::note:
        // The walk's own notes: the page walks no folder.
        break;
    }
}

void PageReading::image(const ImageFacts& facts)
{
    emit("image", printablePlace(facts.place), fullReportText(facts, false));
    // An image the browser would not let be read whole is unreadable, as in
    // d88info's summary.
    if (facts.readError != 0) {
        emit("unreadable", printablePlace(facts.place), "d88info: " + refusedNote(facts.place, facts.readError) + "\n");
        emit("summary", summaryUnreadableLine(facts.place, counts));
    } else {
        emit("summary", summaryLine(facts, counts));
    }
    emit("map", mapFactsJson(facts));
    // The files of each Disk A as d88cut writes them: none where a run's
    // first sector cannot be read.
    for (const DiskFacts& disk : facts.disks) {
        for (std::int32_t i = 0; disk.kind == DiskKind::diskA && i < disk.cutCount; ++i) {
            const CutFacts& cut = disk.cuts[i];
            if (cut.state == CutState::notCut || cut.state == CutState::unread) {
                continue;
            }
            jsEmit("file", reinterpret_cast<const unsigned char*>(cut.cut.fileName),
                   static_cast<int>(std::strlen(cut.cut.fileName)), cut.written.data(),
                   static_cast<int>(cut.written.size()), static_cast<int>(disk.index));
        }
    }
    imageDone();
}

void PageReading::unreadable(const ImagePlace& place, const std::string& reason)
{
    emit("unreadable", printablePlace(place), "d88info: " + fullReportNote(place, reason) + "\n");
    emit("summary", summaryUnreadableLine(place, counts));
    imageDone();
}

void PageReading::imageDone()
{
    ++done;
    jsProgress(static_cast<double>(done), static_cast<double>(found > done ? found : done));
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
