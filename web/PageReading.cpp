#include "web/PageReading.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "d88/MemorySource.h"
#include "info/report/FullReport.h"
#include "info/report/JsonReport.h"
#include "info/report/ReportText.h"
#include "info/text/JsonWriter.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/ImageNames.h"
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

}  // namespace

PageReading::PageReading() : reading(*this) {}

void PageReading::read(ByteSource& source, const std::string& name)
{
    found = 1;
    done = 0;
    asked = 0;
    reading.readNamed(source, name);
    jsProgress(1, 1);
}

void PageReading::readFound(ByteSource& source, const std::string& name, bool archive)
{
    found = 1;
    done = 0;
    asked = 0;
    reading.readFound(source, name, archive);
    jsProgress(1, 1);
}

void PageReading::note(const std::string& text) { emit("note", "d88info: " + text + "\n"); }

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
        note(event.text);
        break;
    }
}

void PageReading::image(const ImageFacts& facts)
{
    // Each disk's part of the report goes beside its map and files.
    std::vector<std::size_t> diskStarts;
    emit("image", printablePlace(facts.place), fullReportText(facts, false, &diskStarts), asked - 1);
    std::string parts;
    for (const std::size_t start : diskStarts) {
        parts += (parts.empty() ? "" : ",") + std::to_string(start);
    }
    emit("reportParts", parts);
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

namespace {

// What the map shows beyond the JSON line: each disk's name as the report
// shows it; where each sector a cut copied lies in the listing (its track
// and the index of its header there); and of each sector the count of
// sectors its header gives, whether it is flagged, and its marks as the
// listing words them.
class MapAdditions : public JsonAdditions {
public:
    void disk(JsonWriter& json, const DiskFacts& disk) const override
    {
        json.key("nameShown").text(printableName(disk.name));
    }
    void cut(JsonWriter& json, const CutFacts& cut) const override
    {
        json.key("copiedSectors").beginArray();
        for (const ListedSector& sector : cut.copied) {
            json.beginObject();
            json.key("track").number(sector.track);
            json.key("index").number(sector.index);
            json.endObject();
        }
        json.endArray();
    }
    void sector(JsonWriter& json, const SectorHeader& header) const override
    {
        json.key("sectorCount").number(header.sectorCount);
        json.key("flagged").boolean(header.flagged());
        json.key("marks").text(sectorMarks(header, true));
    }
};

}  // namespace

std::string mapFactsJson(const ImageFacts& facts)
{
    const MapAdditions additions;
    std::string out;
    JsonWriter json(out);
    json.beginObject();
    writePlaceMembers(json, facts.place);
    json.key("disks").beginArray();
    for (const DiskFacts& disk : facts.disks) {
        writeJsonDisk(json, disk, true, &additions);
    }
    json.endArray();
    json.endObject();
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

// A folder given is walked by the page as d88info walks one: what each
// name found is taken for (0 passed by, 1 an image, 2 an archive), each
// file found read as it takes it, and its notes.
EMSCRIPTEN_KEEPALIVE int d88webTakenAs(const char* name)
{
    return hasArchiveName(name) ? 2 : hasImageName(name) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void d88webReadFound(const char* name, double size, int archive)
{
    PageSource source(static_cast<std::int64_t>(size));
    page().readFound(source, name, archive != 0);
}

EMSCRIPTEN_KEEPALIVE void d88webFolderNote(const char* path, const char* reason)
{
    page().note(unreadFolderNote(path, reason));
}

// A file found that the browser would not open.
EMSCRIPTEN_KEEPALIVE void d88webUnreadable(const char* path, const char* reason, int archive)
{
    ImagePlace place;
    place.path = path;
    place.archive = archive != 0;
    page().unreadable(place, reason);
}
}
