/*
 * Turns the arguments of d88info into a CommandLine and holds the option table from which the help
 * is laid out. parseCommandLine scans the arguments once, filling flags, paths and lists and
 * noting a problem in words, and then settles what wins and which options clash. It prints
 * nothing: runInfo looks at help, then version, then problem, and reads the other fields only when
 * none of these is set. The parser compares against its own literals and not against optionHelp(),
 * so a new option has to be added in both places, and in usageLine() too.
 */
#include "info/CommandLine.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A number of workers from 1 to maxJobs, in decimal digits only; 0 for
// anything else.
int jobCount(const char* text)
{
    // Empty text skips the loop and gives 0, the same answer as "0" or a wrong character, so the
    // caller needs only one test.
    int count = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        // The bound is tested before the next digit is added, so count is at most 64 when
        // multiplied and never exceeds 649; a very long number cannot overflow the int. "6400"
        // stops here at its fourth digit, with count at 640.
        if (*digit < '0' || *digit > '9' || count > CommandLine::maxJobs) {
            return 0;
        }
        count = count * 10 + (*digit - '0');
    }
    // The loop tests count only when another digit follows, so the last digit needs this test:
    // "65" leaves the loop as 65 and becomes 0 here, while "64" passes.
    return count <= CommandLine::maxJobs ? count : 0;
}

// What the help says before its options.
constexpr char helpStart[] =
    "\n"
    "Shows what D88 images hold and what d88cut makes of them, reading them\n"
    "through the same reader, disk recognition and cut table. Nothing is\n"
    "written.\n"
    "\n"
    "A PATH is an image or a ZIP or LZH archive, told by its bytes whatever\n"
    "its name, or a folder, walked through with its subfolders in the order\n"
    "of their names (byte order), taking the files whose names end in .d88,\n"
    ".d77, .d68 or .88d (in any case) as images and those ending in .zip,\n"
    ".lzh or .lha as archives. A link to a folder inside a folder is not\n"
    "followed (on Windows, neither is a junction), nor is a folder entered\n"
    "again inside itself, and only regular files are read: a FIFO or device\n"
    "of such a name is passed by with a note.\n"
    "\n"
    "In an archive, every member whose name ends in an image's ending is\n"
    "read from memory, in the order of the archive's directory, and shown\n"
    "as ARCHIVE (member NAME); other members, archives inside it among\n"
    "them, are passed by. Nothing is unpacked to disk. ZIP members stored\n"
    "or deflated are read; LZH members of header levels 0, 1 and 2, stored\n"
    "(-lh0-) or packed with -lh5-, -lh6- or -lh7-, their CRC-16 checked;\n"
    "other methods (-lh1-, -lzs-...) are a line of their own.\n"
    "\n"
    "For every disk (the first 64, as d88cut): its index, file offset, size,\n"
    "media type (2D, 2DD, 2HD, 1D, 1DD or unknown), write protection, name\n"
    "(read as Shift_JIS, code page 932, when it is that), the tracks\n"
    "present, the sectors whose headers carry a status (a CRC error, say),\n"
    "a deleted-data mark or single density (FM), counted, the tracks that\n"
    "hold the same sector ID twice, and the first byte of its boot sector\n"
    "(track 0, C 0 H 0 R 1 N 1) with what d88cut makes of it: Disk A (0xF3),\n"
    "Disk B (0x7F), passed over, or no readable boot sector.\n"
    "For every Disk A: each of the six files d88cut cuts, in its order, with\n"
    "the first digits of the SHA-1 of what d88cut writes, whether its run of\n"
    "sectors is complete, or which sector stops it, and the sectors it\n"
    "copies that carry a status or a deleted-data mark.\n"
    "\n";

// What the help says after its options.
constexpr char helpEnd[] =
    "\n"
    "An option it does not know is an error wherever it stands, unless\n"
    "--help or --version is given too. --summary and --json do not go\n"
    "together, and --tracks goes with the full report or --json, not with\n"
    "--summary.\n"
    "\n"
    "Exit status: 0 when every image was read, 1 when an image, member,\n"
    "archive or folder cannot be read, standard output cannot be written or\n"
    "the command line is wrong.\n";

// The column where the help's meanings start: a form that leaves it fewer
// than two spaces has the line to itself.
constexpr std::size_t meaningColumn = 13;

}  // namespace

const std::vector<OptionHelp>& optionHelp()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<OptionHelp> options = {
        {"--tracks",
         "also list the sectors of every track present, in track\n"
         "order with their data sizes, and say what is unusual:\n"
         "a sector's marks (status, deleted-data mark, FM),\n"
         "a size code that differs from the data size, the same\n"
         "identification twice, a sector count that does not fit"},
        {"--summary",
         "one line per image: the number of disks, an entry per\n"
         "disk, each disk's name, and the path; then a line of\n"
         "totals. The entries:\n"
         "A 6/6 (Disk A, six cuts complete), A 4/6 1s 1n (four\n"
         "complete, one short, one not cut), B (Disk B), other\n"
         "(passed over), no boot (no readable boot sector),\n"
         "no disks (shorter than a disk header), unreadable\n"
         "(cannot be opened); a * after a Disk A's entry: a cut\n"
         "copies a sector with a status or a deleted-data mark"},
        {"--json",
         "one JSON object per image on a line of its own (JSON\n"
         "Lines), with the facts of the report above; with\n"
         "--tracks, every track's sectors too"},
        {"--hash",
         "also read the whole file (or archive member) for its\n"
         "CRC-32 and SHA-1, and each disk's; the summary shows\n"
         "the CRC-32 before the path"},
        {"--dat F",
         "match each image and each disk against the lists of\n"
         "known dumps in F (a MAME software list, a Logiqx or\n"
         "ClrMamePro DAT; a folder: every .dat and .xml in it);\n"
         "may be given again. Implies --hash"},
        {"-j N, --jobs N",
         "read up to N images at once (1 to 64), each worker with\n"
         "a reader of its own; the output is the same, in the same\n"
         "order, whatever N is. The default is the number of\n"
         "threads the machine runs at once, at most 16; -j 1 reads\n"
         "one image after another"},
        {"--help", "show the help, whatever else is given"},
        {"--version",
         "show the name and version, whatever else is given but\n"
         "--help"},
        {"--",
         "the arguments after it are paths, even those that start\n"
         "with '-'"},
    };
    return options;
}

const char* usageLine()
{
    // The newline belongs to the text, because runInfo writes it as it is, before the help and
    // after an error.
    return "Usage: d88info [--summary|--json] [--tracks] [--hash] [--dat F] [-j N] PATH...\n";
}

std::string helpText()
{
    // Each option is laid out in line, which is moved to text whenever a row is full. A meaning
    // therefore has no newline at its end; one there would add a row of blanks.
    std::string text = helpStart;
    for (const OptionHelp& option : optionHelp()) {
        std::string line = std::string("  ") + option.forms;
        // The two spaces of the gap count too: "  --summary" is 11 characters, and 11 + 2 just
        // fits 13, so its meaning starts on the same row. "  -j N, --jobs N" is 16 and gets a row
        // of its own.
        if (line.size() + 2 <= meaningColumn) {
            line.resize(meaningColumn, ' ');
        } else {
            text += line + "\n";
            line.assign(meaningColumn, ' ');
        }
        for (const char* c = option.meaning; *c != '\0'; ++c) {
            if (*c == '\n') {
                text += line + "\n";
                // Starts the next row already indented, so that its text lines up under the
                // meaning's first row.
                line.assign(meaningColumn, ' ');
            } else {
                line += *c;
            }
        }
        // The last row of a meaning has no newline to trigger the write in the loop, so it is
        // added here.
        text += line + "\n";
    }
    return text + helpEnd;
}

// The scan goes on after a problem, since a later --help or --version still overrides it. Only the
// first problem is kept, which is why each place that sets one tests that it is empty.
CommandLine parseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // An empty argument counts as a path, as its first character is not '-'. The second
        // character is looked at only after a '-', so the read never passes the terminator.
        if (!options || argument[0] != '-' || argument[1] == '\0') {
            line.paths.emplace_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            // From here the first test above takes every argument, so a second "--" is a path.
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
        } else if (std::strcmp(argument, "--dat") == 0) {
            // The list is the next argument, whatever it is.
            if (i + 1 < argc) {
                // Advancing i keeps the loop from reading the list's path again as an argument: in
                // "--dat --help", --help is the path and no help is shown.
                line.dats.emplace_back(argv[++i]);
            } else if (line.problem.empty()) {
                line.problem = "--dat wants the path of a list";
            }
        } else if (std::strcmp(argument, "-j") == 0 || std::strcmp(argument, "--jobs") == 0) {
            // The number is the next argument; an option there is no number,
            // and is read as the option it is.
            const char* count = i + 1 < argc && argv[i + 1][0] != '-' ? argv[++i] : nullptr;
            // When -j is repeated the last number counts, but a problem from an earlier one stays.
            line.jobs = count != nullptr ? jobCount(count) : 0;
            // 0 also means "not asked", so without a problem here a bad number would quietly
            // become the default number of workers.
            if (line.jobs == 0 && line.problem.empty()) {
                line.problem = std::string(argument) + " wants a number of workers from 1 to " +
                               std::to_string(CommandLine::maxJobs) +
                               (count != nullptr ? std::string(", not '") + count + "'" : std::string());
            }
        } else if (line.problem.empty()) {
            // Options match as whole words only, so "-j8" and "--dat=F" end here.
            line.problem = std::string("unknown option '") + argument + "'";
        }
    }
    // Returning before the checks below lets --help work without a path, and names an unknown
    // option rather than a clash or a missing path.
    if (line.help || line.version || !line.problem.empty()) {
        // --help wins over anything else, then --version; otherwise the
        // first unknown option is the one named.
        if (line.help || line.version) {
            line.problem.clear();
        }
        return line;
    }
    // One problem is reported at a time, clashes before a missing path; with --summary, --json and
    // --tracks together this first message is the one given.
    if (line.summary && line.json) {
        line.problem = "--summary and --json do not go together";
    } else if (line.tracks && line.summary) {
        line.problem = "--tracks goes with the full report or --json, not with --summary";
    } else if (line.paths.empty()) {
        line.problem = "no image or folder given";
    }
    return line;
}
