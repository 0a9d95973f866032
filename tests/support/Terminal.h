#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"

// Runs a program with standard error, and standard output too if asked, on
// a pseudo-terminal of a given width, for what a program shows only on a
// terminal.
struct TerminalOptions {
    unsigned short columns = 80;
    bool errorsOnTerminal = true;
    bool outputOnTerminal = false;
    // The stream that takes the report (the terminal when the output is on
    // it) is not read at first: the program waits on it once its buffers are
    // full, and time passes as in a long run. It is then read a block at a
    // time, each after a pause, so that the program goes on in steps.
    std::chrono::milliseconds holdOutput{0};
    std::chrono::milliseconds pauseBetweenBlocks{0};
};

struct TerminalRun {
    int exitStatus = -1;
    Bytes terminal;  // everything written to the terminal
    Bytes out;       // standard output, unless it was on the terminal
    Bytes err;       // standard error, unless it was on the terminal
};

TerminalRun runOnTerminal(const std::filesystem::path& program, const std::vector<std::string>& argv,
                          const std::filesystem::path& workDir, const std::optional<std::string>& launcher,
                          const TerminalOptions& options);

// The rows a terminal of the given width shows after these bytes, trailing
// spaces cut: a carriage return goes back to the start of the row, a line
// end starts a new row, and a character written past the last column
// starts a new row first (the terminal wraps).
std::vector<std::string> screenRows(const Bytes& bytes, std::size_t columns);
