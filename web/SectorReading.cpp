// One sector of an image the page showed, read again when it is chosen:
// the same file read the same way (told by its bytes, or found as an image
// or an archive), every image of it but the one shown passed by unread, and
// of that one the sector at its place in the listing, through the reader.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "d88/MemorySource.h"
#include "info/facts/ImageFacts.h"
#include "info/report/ReportText.h"
#include "info/text/JsonWriter.h"
#include "info/walk/ImageReading.h"
#include "info/walk/ReadingOutput.h"
#include "web/PageSource.h"

// clang-format off
EM_JS(void, jsSector, (const char* facts, const unsigned char* bytes, int count), {
    Module.d88webSector(UTF8ToString(facts), HEAPU8.slice(bytes, bytes + count));
});
// clang-format on

namespace {

class SectorReading : public ReadingOutput {
public:
    SectorReading(std::int32_t imageNumber, const SectorChoice& sectorChoice)
        : number(imageNumber), choice(sectorChoice)
    {
    }

    FactsWanted factsWanted() const override
    {
        FactsWanted wanted;
        wanted.trackTable = false;
        wanted.sector = choice;
        return wanted;
    }
    // The images of the file are counted as the page counts them, those
    // that cannot be read among them.
    bool wanted(const ImagePlace& /*place*/) override { return seen++ == number; }
    void write(ReadingEvent&& event) override
    {
        if (event.kind == ReadingEvent::Kind::image && event.facts.chosen) {
            sent = true;
            send(*event.facts.chosen);
        }
    }

    // Told when the image or its sector was not there to read.
    void finish() const
    {
        if (!sent) {
            jsSector("{}", nullptr, 0);
        }
    }

private:
    // The header under the names of d88info's JSON, with how the read went.
    static void send(const ChosenSector& chosen)
    {
        const SectorHeader& header = chosen.header;
        std::string out;
        JsonWriter json(out);
        json.beginObject();
        json.key("found").boolean(chosen.read.stop != ReadOutcome::Stop::sectorMissing || chosen.read.got > 0);
        json.key("c").number(header.c);
        json.key("h").number(header.h);
        json.key("r").number(header.r);
        json.key("n").number(header.n);
        json.key("sectorCount").number(header.sectorCount);
        json.key("size").number(header.dataSize);
        json.key("marks").text(sectorMarks(header, true));
        json.key("stopped").text(stopReason(chosen.read, header.n));
        json.endObject();
        jsSector(out.c_str(), chosen.bytes.data(), static_cast<int>(chosen.bytes.size()));
    }

    std::int32_t number;
    SectorChoice choice;
    std::int32_t seen = 0;
    bool sent = false;
};

// How the page read the file: 0 given (told by its bytes), 1 found as an
// image, 2 found as an archive.
void readSector(ByteSource& source, const char* name, int readAs, int image, int disk, int track, int index)
{
    SectorReading output(image, SectorChoice{disk, {track, index}});
    ImageReading reading(output);
    if (readAs == 0) {
        reading.readNamed(source, name);
    } else {
        reading.readFound(source, name, readAs == 2);
    }
    output.finish();
}

}  // namespace

extern "C" {

// The file the worker holds (bytes null) or bytes in memory; image is the
// number of the image in the file, counted from 0 in the order they came.
EMSCRIPTEN_KEEPALIVE void d88webReadSector(const char* name, double size, const std::uint8_t* bytes, int readAs,
                                           int image, int disk, int track, int index)
{
    if (bytes == nullptr) {
        PageSource source(static_cast<std::int64_t>(size));
        readSector(source, name, readAs, image, disk, track, index);
    } else {
        MemorySource source(bytes, static_cast<std::int64_t>(size));
        readSector(source, name, readAs, image, disk, track, index);
    }
}
}
