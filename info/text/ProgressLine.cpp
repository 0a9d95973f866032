#include "info/text/ProgressLine.h"

#include "info/text/DisplayWidth.h"
#include "info/text/TerminalText.h"
#include "info/text/Utf8Char.h"

namespace {

constexpr std::size_t defaultColumns = 80;

// The longest end of text that fits in columns, cut before a character (a
// run of bytes that is no UTF-8 counts as the one sign it is shown as).
std::string_view tailWithin(std::string_view text, std::size_t columns)
{
    std::size_t total = displayWidth(text);
    std::size_t at = 0;
    while (at < text.size() && total > columns) {
        const std::size_t length = utf8CharAt(text.substr(at)).length;
        total -= displayWidth(text.substr(at, length));
        at += length;
    }
    return text.substr(at);
}

}  // namespace

std::string progressLine(std::int64_t done, std::int64_t found, std::string_view folder, std::size_t columns)
{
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
    const std::size_t headColumns = displayWidth(head);
    if (headColumns + displayWidth(where) > usable) {
        const std::size_t room = usable > headColumns + 3 ? usable - headColumns - 3 : 0;
        where = "..." + std::string(tailWithin(where, room));
    }
    return padToColumns(head + where, usable);
}
