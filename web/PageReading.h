#pragma once

#include <cstdint>
#include <string>

#include "d88/ByteSource.h"
#include "info/facts/ImageFacts.h"
#include "info/report/SummaryReport.h"
#include "info/walk/ImageReading.h"
#include "info/walk/ReadingOutput.h"

// What the page makes of one file the user gives it, read as d88info reads
// a file named on its command line: an image, or an archive (ZIP or LZH)
// whose members that are images are read one by one. For each image it
// hands the page d88info's full report, its summary line, the facts its
// disk map is drawn from and, for each Disk A, the six files with the bytes
// d88cut writes; for each that cannot be read, d88info's note.
class PageReading : public ReadingOutput {
public:
    PageReading();

    // A new set of files: the summary counts start again.
    void start() { counts = {}; }
    // Reads the file named name whose bytes the source holds: one given
    // (told by its bytes), or one found in a folder given (an image, or an
    // archive).
    void read(ByteSource& source, const std::string& name);
    void readFound(ByteSource& source, const std::string& name, bool archive);
    // The summary's last line, of every file read since start.
    void finish();

    FactsWanted factsWanted() const override;
    void write(ReadingEvent&& event) override;
    // Every image is read; each is numbered in its file as it is asked for,
    // so that a sector of it can be read again (SectorReading).
    bool wanted(const ImagePlace& /*place*/) override
    {
        ++asked;
        return true;
    }
    // A file found that the browser would not open, and the walk's own
    // notes: a folder the browser would not list.
    void unreadable(const ImagePlace& place, const std::string& reason);
    void note(const std::string& text);

private:
    void image(const ImageFacts& facts);
    void imageDone();

    ImageReading reading;
    SummaryCounts counts;
    std::int64_t found = 0;
    std::int64_t done = 0;
    std::int32_t asked = 0;
};

// The facts the page draws a disk map from and names downloads by, as JSON,
// under the names of d88info's JSON line with its track listing: the
// image's file and member, each disk's header, track table and kind, for a
// Disk A each cut's run and how it went, and every present track's sectors
// in track order; with what the map shows besides.
std::string mapFactsJson(const ImageFacts& facts);
