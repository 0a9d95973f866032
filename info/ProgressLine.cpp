/*
 * Builds a progress line that fills a terminal row but for its last column. Widths are estimated
 * from UTF-8 byte lengths, and columnsOf, headWithin and tailWithin share columnsOfCharacter so
 * that their sums agree. progressLine first shortens the folder from its front, then cuts the
 * whole line if that is still too wide, and pads last. The loops advance by what characterAt
 * returns, so it must be at least 1 while text remains.
 */
#include "info/ProgressLine.h"

#include "info/TerminalText.h"

namespace {

constexpr std::size_t defaultColumns = 80;

std::size_t columnsOfCharacter(std::size_t bytes) { return bytes >= 3 ? 2 : 1; }

// The longest start of text that fits in columns, cut before a character.
std::string_view headWithin(std::string_view text, std::size_t columns)
{
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = characterAt(text.substr(at));
        used += columnsOfCharacter(length);
        if (used > columns) {
            break;
        }
        at += length;
    }
    return text.substr(0, at);
}

// The longest end of text that fits in columns, cut before a character.
std::string_view tailWithin(std::string_view text, std::size_t columns)
{
    std::size_t total = columnsOf(text);
    std::size_t at = 0;
    while (at < text.size() && total > columns) {
        const std::size_t length = characterAt(text.substr(at));
        total -= columnsOfCharacter(length);
        at += length;
    }
    return text.substr(at);
}

}  // namespace

std::size_t columnsOf(std::string_view text)
{
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterAt(text.substr(at));
        columns += columnsOfCharacter(length);
        at += length;
    }
    return columns;
}

std::string progressLine(std::int64_t done, std::int64_t found, std::string_view folder, std::size_t columns)
{
    // One column stays free so that the line does not wrap. A width of zero counts as 80, which
    // leaves 79.
    const std::size_t usable = (columns > 0 ? columns : defaultColumns) - 1;
    const std::string head = std::to_string(done) + " of " + std::to_string(found) + " images read, in ";
    std::string where;
    for (std::size_t at = 0; at < folder.size();) {
        // A control character in a name would move the cursor.
        const std::size_t control = controlAt(folder.substr(at));
        const std::size_t length = control > 0 ? control : characterAt(folder.substr(at));
        if (control > 0) {
            where += '?';
        } else {
            where.append(folder.substr(at, length));
        }
        at += length;
    }
    const std::size_t headColumns = columnsOf(head);
    if (headColumns + columnsOf(where) > usable) {
        // The 3 is for the dots. With 79 usable columns and a head of 24, 52 are left for the end
        // of the folder.
        const std::size_t room = usable > headColumns + 3 ? usable - headColumns - 3 : 0;
        where = "..." + std::string(tailWithin(where, room));
    }
    std::string line(headWithin(head + where, usable));
    const std::size_t lineColumns = columnsOf(line);
    if (lineColumns < usable) {
        // Spaces bring a short line to the full width, so that it covers a longer one drawn before
        // it.
        line.append(usable - lineColumns, ' ');
    }
    return line;
}
