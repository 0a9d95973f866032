#pragma once

#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"

// d88info's output as its tests read it.

std::string asText(const Bytes& bytes);

// The lines of text, each without its line end; a failure when the text
// does not end with one.
std::vector<std::string> linesOf(const std::string& text);

// The summary's last line, of these counts.
std::string totals(int imageCount, int complete, int incomplete, int diskB, int unreadable);

// One line of the summary: the entry (the disk count and each disk's
// entry, " 1  A 6/6"), the names of the disks as shown (one column a byte)
// and the image's place, each in its column as d88info pads it.
std::string summaryRow(const std::string& entry, const std::string& names, const std::string& place);

// The summary's line of an image that cannot be read.
std::string unreadableRow(const std::string& place);

// The full report's lines of a Disk A's cuts, one entry per cut in d88cut's
// order; a case replaces the entries that its facts or its fault change.
struct CutLines {
    std::string driver = "    DRIVER  track 28 sector 7   2560 bytes  complete\n";
    std::string mus00 = "    MUS00   track 29 sector 11  4608 bytes  complete\n";
    std::string mus01 = "    MUS01   track 30 sector 13  1792 bytes  complete\n";
    std::string mus02 = "    MUS02   track 31 sector 4   1536 bytes  complete\n";
    std::string mus03 = "    MUS03   track 31 sector 10   768 bytes  complete\n";
    std::string mus04 = "    MUS04   track 31 sector 13  2304 bytes  complete\n";

    std::string text() const
    {
        return "  cuts, in d88cut's order:\n" + driver + mus00 + mus01 + mus02 + mus03 + mus04;
    }
};

// The lines of a disk built by diskA() as the first of its image, before
// its cuts.
inline const std::string diskAHead = "\nDisk 0 \"DISK A\"\n"
                                     "  offset 0 (0x0), 22720 bytes, media type 0x00\n"
                                     "  6 tracks present: 0, 28-32\n"
                                     "  boot sector: first byte 0xF3, Disk A: d88cut cuts its files\n";
