#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d88/ByteSource.h"
#include "d88/D88Image.h"
#include "info/facts/ImageFacts.h"
#include "info/report/SummaryReport.h"
#include "zip/ZipArchive.h"

// What the page makes of one file the user gives it: an image, or an
// archive whose members that are images are read one by one. For each
// image it hands the page d88info's full report, its summary line, the
// facts its disk map is drawn from and, for each Disk A, the six files with
// the bytes d88cut writes; for each that cannot be read, d88info's note.
// The page's one reader, archive reader and buffers are this object's.
class PageReading {
public:
    PageReading();

    // A new set of files: the summary counts start again.
    void start() { counts = {}; }
    // Reads the file named name whose bytes the source holds, told an
    // archive or an image by its bytes and its name as d88info tells one
    // named on its command line.
    void read(ByteSource& source, const std::string& name);
    // The summary's last line, of every file read since start.
    void finish();

private:
    void readImage(ByteSource& source, const ImagePlace& place);
    void readArchive(const ImagePlace& place, ZipStatus status);
    void unreadable(const ImagePlace& place, const std::string& reason);
    void cutDiskA(const DiskFacts& disk);

    D88Image reader;
    ZipArchive zip;
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> memberBytes;
    SummaryCounts counts;
};

// The facts the page draws a disk map from, as JSON: each disk's index,
// name, kind, present tracks with their sectors' headers in track order,
// and for a Disk A each cut's run and how it went.
std::string mapFactsJson(const ImageFacts& facts);
