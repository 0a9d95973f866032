#pragma once

#include <string>
#include <vector>

// What d88info is asked to do. The rule, whatever the order of the
// arguments: --help anywhere shows the help and nothing else, and --version
// without --help the version line and nothing else; otherwise every other
// argument that starts with '-' (but "-" alone) is an option, and one it
// does not know is an error. "--" ends the options, so that the
// arguments after it are paths even when they start with '-'.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool tracks = false;
    bool summary = false;
    bool json = false;
    bool hash = false;
    std::vector<std::string> paths;
    // Empty when the command line is valid; otherwise what is wrong with it.
    std::string problem;
};

CommandLine parseCommandLine(int argc, const char* const argv[]);
