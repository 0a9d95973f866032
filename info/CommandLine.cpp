/*
 * Turns the arguments into a CommandLine in one pass that sets flags and gathers paths, then
 * judges the result as a whole. Combinations and a lack of paths are checked only after the pass,
 * so the order of the arguments does not matter.
 */
#include "info/CommandLine.h"

#include <cstring>

CommandLine parseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // An empty argument is a path as well: its first character is not '-', so argument[1],
        // past its end, is not read.
        if (!options || argument[0] != '-' || argument[1] == '\0') {
            line.paths.emplace_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (std::strcmp(argument, "--help") == 0) {
            line.help = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            line.version = true;
        } else if (std::strcmp(argument, "--tracks") == 0) {
            line.tracks = true;
        } else if (std::strcmp(argument, "--summary") == 0) {
            line.summary = true;
        } else if (std::strcmp(argument, "--json") == 0) {
            line.json = true;
        } else if (std::strcmp(argument, "--hash") == 0) {
            line.hash = true;
        } else if (line.problem.empty()) {
            // Only the first unknown option is kept, and the loop goes on, since a later --help or
            // --version still overrides it.
            line.problem = std::string("unknown option '") + argument + "'";
        }
    }
    if (line.help || line.version || !line.problem.empty()) {
        // --help wins over anything else, then --version; otherwise the
        // first unknown option is the one named.
        if (line.help || line.version) {
            line.problem.clear();
        }
        return line;
    }
    if (line.summary && line.json) {
        line.problem = "--summary and --json do not go together";
    } else if (line.tracks && line.summary) {
        line.problem = "--tracks goes with the full report or --json, not with --summary";
    } else if (line.paths.empty()) {
        line.problem = "no image or folder given";
    }
    return line;
}
