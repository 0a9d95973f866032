/*
 * Counts images and redraws one status line on standard error, at a limited rate. Events update
 * the counters or the folder, and showIfDue decides whether enough time has passed to draw.
 * Because shown and shownColumns record what is on screen, an erase blanks just that line and does
 * nothing when none is up.
 */
#include "info/text/Progress.h"

#include <cstdio>

#include "info/text/DisplayWidth.h"
#include "info/text/OutputStream.h"
#include "info/text/ProgressLine.h"
#include "info/text/Terminal.h"

namespace {

constexpr auto firstShown = std::chrono::seconds(1);
constexpr auto updateEvery = std::chrono::milliseconds(100);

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
    // The width is asked anew each time: the terminal may have been resized.
    std::string text = progressLine(done, found, folder, terminalColumns(stderr));
    // When both streams reach the same terminal, buffered output has to appear before the line is
    // drawn, or it would land on top of it later.
    if (outputIsTerminal) {
        standardOutput().flush();
    }
    // Measured before the carriage return goes in, so that erase gets the count of visible columns
    // alone.
    shownColumns = displayWidth(text);
    text.insert(0, 1, '\r');
    standardError().write(text);
    shown = true;
}

void Progress::erase()
{
    std::string blank = "\r";
    blank.append(shownColumns, ' ');
    blank += '\r';
    standardError().write(blank);
    shown = false;
}
