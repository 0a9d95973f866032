#pragma once

#include <string>
#include <vector>

// What d88info is asked to do. The rule, whatever the order of the
// arguments: --help anywhere shows the help and nothing else, and --version
// without --help the version line and nothing else; otherwise every other
// argument that starts with '-' (but "-" alone) is an option, and one it
// does not know is an error. "--" ends the options, so that the
// arguments after it are paths even when they start with '-'. -j and
// --jobs take the next argument as their number, unless it starts with '-'.
struct CommandLine {
    // The most workers -j may ask for.
    static constexpr int maxJobs = 64;

    bool help = false;
    bool version = false;
    bool tracks = false;
    bool summary = false;
    bool json = false;
    bool hash = false;
    // The lists of known dumps given with --dat, files or folders, in order.
    std::vector<std::string> dats;
    // The workers asked for with -j; 0 when not asked.
    int jobs = 0;
    std::vector<std::string> paths;
    // Empty when the command line is valid; otherwise what is wrong with it.
    std::string problem;
};

CommandLine parseCommandLine(int argc, const char* const argv[]);

// One of d88info's options as the help lists it: its forms ("-j N, --jobs
// N") and what it does, its lines apart ('\n') where the help breaks them.
// The manual page and the guides give the same words, each meaning on one
// line; a test holds them to this table.
struct OptionHelp {
    const char* forms;
    const char* meaning;
};

// Every option, in the order the help lists them.
const std::vector<OptionHelp>& optionHelp();

// The command's form, one line, as --help and every command-line error
// start.
const char* usageLine();

// What --help shows after the usage line.
std::string helpText();
