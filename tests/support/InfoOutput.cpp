/*
 * Builds the text that tests expect of the summary and cuts captured output into lines. Rows and
 * totals end in a line feed while linesOf takes it off, so a row built here equals a stretch of
 * the raw text, not an item of linesOf.
 */
#include "tests/support/InfoOutput.h"

#include <gtest/gtest.h>

namespace {

// The columns of the summary: the disk count and the entries, padded to
// four and 23 characters, then the names, padded to 34, each followed by
// two spaces.
constexpr std::size_t entryColumns = 4 + 23;
constexpr std::size_t namesColumns = 34;

// Text as long as the width or longer comes back whole, never cut, so a long name pushes the place
// to the right.
std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

}  // namespace

std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // The failure is recorded without ending the test, and the caller still gets the lines
            // before the unfinished one. Empty text gives no lines and no failure.
            ADD_FAILURE() << "the output does not end with a line end: " << text;
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string totals(int imageCount, int complete, int incomplete, int diskB, int unreadable)
{
    return std::to_string(imageCount) + (imageCount == 1 ? " image: " : " images: ") + std::to_string(complete) +
           " Disk A with every cut complete, " + std::to_string(incomplete) +
           " Disk A with a cut short or not made, " + std::to_string(diskB) + " Disk B, " +
           std::to_string(unreadable) + " unreadable\n";
}

std::string summaryRow(const std::string& entry, const std::string& names, const std::string& place)
{
    return padded(entry, entryColumns) + "  " + padded(names, namesColumns) + "  " + place + "\n";
}

std::string unreadableRow(const std::string& place) { return summaryRow(" -  unreadable", "", place); }
