#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// The progress of a long walk on standard error: images read, images found
// so far and the folder being walked, one line updated in place. It shows
// only when standard error is a terminal, and only after the first second,
// so that a short run prints none of it; it never touches standard output.
class Progress {
public:
    Progress();

    void enterFolder(const std::string& path);
    void addFound(std::int64_t count);
    void imageDone();
    // Before the program writes to standard output: when that is a
    // terminal too, the line is taken away and comes back at the next
    // update.
    void beforeOutput();
    // Takes the line away, before a note on standard error and at the end.
    void hide();

private:
    void showIfDue();
    void erase();

    bool enabled;
    bool outputIsTerminal;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastShown;
    std::int64_t done = 0;
    std::int64_t found = 0;
    std::string folder;
    bool shown = false;
    // The width of the line shown, which an erase covers.
    std::size_t shownColumns = 0;
};
