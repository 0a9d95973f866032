/*
 * Runs d88info from its arguments to its exit status. The parsed command line leads to the help,
 * the version, an error or a report. For a report, the walk goes through the paths and hands what
 * it finds to the reading, which feeds the one report chosen by the options. What goes to standard
 * output is checked at the end, and a failure there overrides the status reached before.
 */
#include "info/InfoProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "info/CommandLine.h"
#include "info/report/FullReport.h"
#include "info/report/JsonReport.h"
#include "info/report/Report.h"
#include "info/report/SummaryReport.h"
#include "info/text/OutputStream.h"
#include "info/text/Progress.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/ImageReading.h"

namespace {

// Shared by --help and by a wrong command line, which puts it on standard error instead.
constexpr char usageLine[] = "Usage: d88info [--summary | --json] [--tracks] [--hash] PATH...\n";

// The build gives the project's version.
constexpr char versionLine[] = "d88info " D88CUT_VERSION "\n";

// What --help shows after the usage line.
constexpr char helpText[] =
    "\n"
    "Shows what D88 images hold and what d88cut makes of them, reading them\n"
    "through the same reader, disk recognition and cut table. Nothing is\n"
    "written.\n"
    "\n"
    "A PATH is an image or a ZIP archive, told by its bytes whatever its\n"
    "name, or a folder, walked through with its subfolders in the order of\n"
    "their names (byte order), taking the files whose names end in .d88,\n"
    ".d77, .d68 or .88d (in any case) as images and those ending in .zip as\n"
    "archives. A link to a folder inside a folder is not followed (on\n"
    "Windows, neither is a junction), nor is a folder entered again inside\n"
    "itself, and only regular files are read: a FIFO or device of such a\n"
    "name is passed by with a note.\n"
    "\n"
    "In an archive, every member whose name ends in an image's ending is\n"
    "read from memory, in the order of the archive's directory, and shown\n"
    "as ARCHIVE (member NAME); other members, archives inside it among\n"
    "them, are passed by. Nothing is unpacked to disk.\n"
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
    "\n"
    "  --tracks   also list the sectors of every track present, in track\n"
    "             order with their data sizes, and say what is unusual:\n"
    "             a sector's marks (status, deleted-data mark, FM),\n"
    "             a size code that differs from the data size, the same\n"
    "             identification twice, a sector count that does not fit\n"
    "  --summary  one line per image: the number of disks, an entry per\n"
    "             disk, each disk's name, and the path; then a line of\n"
    "             totals. The entries:\n"
    "             A 6/6 (Disk A, six cuts complete), A 4/6 1s 1n (four\n"
    "             complete, one short, one not cut), B (Disk B), other\n"
    "             (passed over), no boot (no readable boot sector); a *\n"
    "             after a Disk A's entry: a cut copies a sector with a\n"
    "             status or a deleted-data mark\n"
    "  --json     one JSON object per image on a line of its own (JSON\n"
    "             Lines), with the facts of the report above; with\n"
    "             --tracks, every track's sectors too\n"
    "  --hash     also read the whole file (or archive member) for its\n"
    "             CRC-32 and SHA-1, and each disk's SHA-1; the summary\n"
    "             shows the CRC-32 before the path\n"
    "  --help     show this text, whatever else is given\n"
    "  --version  show the name and version, whatever else is given but\n"
    "             --help\n"
    "  --         the arguments after it are paths, even those that start\n"
    "             with '-'\n"
    "\n"
    "An option it does not know is an error wherever it stands, unless\n"
    "--help or --version is given too.\n"
    "\n"
    "Exit status: 0 when every image was read, 1 when an image, member,\n"
    "archive or folder cannot be read, standard output cannot be written or\n"
    "the command line is wrong.\n";

// Standard output is checked once, at the end of the run: a report that
// did not reach it (a full disk, a closed pipe) fails the run, as it does
// d88cut's.
int checkOutput(int status)
{
    // The status passed in stands only when finish() succeeds, so this has to come after the last
    // write to standard output.
    if (standardOutput().finish()) {
        return status;
    }
    // An error number of 0 means that no cause is known, and strerror would then give a text that
    // misleads, so the message goes without one.
    const int flushError = standardOutput().error();
    if (flushError != 0) {
        standardError().print("d88info: standard output was not written: %s\n", std::strerror(flushError));
    } else {
        standardError().write("d88info: standard output was not written\n");
    }
    // Replaces the status passed in, so even a run that read every image ends with 1 when its
    // report was lost.
    return 1;
}

// Everything here goes to standard error, which keeps standard output empty for a program that
// reads it. That is also why the status is returned without checkOutput.
int commandLineError(const std::string& problem)
{
    standardError().print("d88info: %s\n", problem.c_str());
    standardError().write(usageLine);
    standardError().write("d88info --help explains the command.\n");
    return 1;
}

}  // namespace

// cppcheck-suppress constParameter ; the argument vector as main hands it on
int runInfo(int argc, char* argv[])
{
    const CommandLine line = parseCommandLine(argc, argv);
    // Help is tested before the version because both flags can be set. The parser has cleared any
    // problem when either is, so an unknown option beside them does not reach the error below.
    if (line.help) {
        standardOutput().write(usageLine);
        standardOutput().write(helpText);
        return checkOutput(0);
    }
    if (line.version) {
        standardOutput().write(versionLine);
        return checkOutput(0);
    }
    if (!line.problem.empty()) {
        return commandLineError(line.problem);
    }

    // The parser has already refused --summary with --json and --summary with --tracks, so the
    // order of these tests hides no option, and the summary needs no tracks argument.
    std::unique_ptr<Report> report;
    if (line.summary) {
        report = std::make_unique<SummaryReport>(line.hash);
    } else if (line.json) {
        report = std::make_unique<JsonReport>(line.tracks, line.hash);
    } else {
        report = std::make_unique<FullReport>(line.tracks, line.hash);
    }
    // The report and the progress are declared before the reading and the walk that are built on
    // them, and so are destroyed after them. Keep this order.
    Progress progress;
    ImageReading reading(*report, progress);
    CollectionWalk walk(reading, progress);
    // A path that fails does not end the loop: the paths after it are still walked, and the
    // failure shows up in the exit status.
    for (const std::string& path : line.paths) {
        walk.walkPath(path);
    }
    // The progress is taken away before the report writes its end.
    progress.hide();
    // Has to come before checkOutput, so that what the report writes last is covered by the check
    // too.
    report->finish();
    // Both conditions must hold for 0. With three paths of which one image cannot be read, the
    // other two are still reported and the status is 1.
    return checkOutput(reading.everyImageRead() && walk.everyFolderRead() ? 0 : 1);
}
