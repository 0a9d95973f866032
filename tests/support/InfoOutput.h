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
