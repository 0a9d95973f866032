#include "info/Progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool isTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// The line stays within 79 columns, so that it never wraps on a terminal of
// 80, where the carriage return that rewrites it would no longer reach its
// start.
constexpr std::size_t lineColumns = 79;
constexpr auto firstShown = std::chrono::seconds(1);
constexpr auto updateEvery = std::chrono::milliseconds(100);

// Columns a UTF-8 text takes on a terminal, near enough: one per character,
// two for a character of three or four bytes (the CJK ones are wide).
std::size_t columnsOf(const std::string& text, std::size_t from)
{
    std::size_t columns = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80 || byte >= 0xC0) {
            columns += byte >= 0xE0 ? 2 : 1;
        }
    }
    return columns;
}

// The end of text that fits in columns, cut at a character's first byte.
std::string tailWithin(const std::string& text, std::size_t columns)
{
    std::size_t from = 0;
    while (from < text.size() && columnsOf(text, from) > columns) {
        ++from;
        while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) {
            ++from;
        }
    }
    return text.substr(from);
}

}  // namespace

Progress::Progress()
    : enabled(isTerminal(stderr)), outputIsTerminal(isTerminal(stdout)), start(std::chrono::steady_clock::now())
{
}

void Progress::enterFolder(const std::string& path)
{
    if (!enabled) {
        return;
    }
    folder = path;
    showIfDue();
}

void Progress::addFound(std::int64_t count) { found += count; }

void Progress::imageDone()
{
    ++done;
    if (enabled) {
        showIfDue();
    }
}

void Progress::beforeOutput()
{
    if (shown && outputIsTerminal) {
        erase();
    }
}

void Progress::hide()
{
    if (shown) {
        erase();
    }
}

void Progress::showIfDue()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - start < firstShown || now - lastShown < updateEvery) {
        return;
    }
    lastShown = now;
    std::string text = std::to_string(done) + " of " + std::to_string(found) + " images read, in ";
    const std::size_t used = columnsOf(text, 0);
    std::string where;
    for (const char c : folder) {
        // A control character in a name would move the cursor.
        where += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    if (used + columnsOf(where, 0) > lineColumns) {
        where = "..." + tailWithin(where, lineColumns > used + 3 ? lineColumns - used - 3 : 0);
    }
    text += where;
    const std::size_t columns = columnsOf(text, 0);
    if (columns < lineColumns) {
        // Covers what a longer line before left on the screen.
        text.append(lineColumns - columns, ' ');
    }
    if (outputIsTerminal) {
        std::fflush(stdout);
    }
    text.insert(0, 1, '\r');
    std::fwrite(text.data(), 1, text.size(), stderr);
    shown = true;
}

void Progress::erase()
{
    std::string blank = "\r";
    blank.append(lineColumns, ' ');
    blank += '\r';
    std::fwrite(blank.data(), 1, blank.size(), stderr);
    shown = false;
}
