#include "info/InfoProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "info/CommandLine.h"
#include "info/dat/DatReading.h"
#include "info/report/FullReport.h"
#include "info/report/JsonReport.h"
#include "info/report/Report.h"
#include "info/report/SummaryReport.h"
#include "info/text/OutputStream.h"
#include "info/text/Progress.h"
#include "info/text/TerminalText.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/ParallelReading.h"
#include "info/walk/ReportWriter.h"

namespace {

// The build gives the project's version.
constexpr char versionLine[] = "d88info " D88CUT_VERSION "\n";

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

// As many workers as the machine runs threads at once, up to 16: past that
// the file system, not the workers, sets the pace.
int defaultJobs()
{
    const unsigned threads = std::thread::hardware_concurrency();
    return threads == 0 ? 1 : threads > 16 ? 16 : static_cast<int>(threads);
}

int commandLineError(const std::string& problem)
{
    standardError().print("d88info: %s\n", problem.c_str());
    standardError().write(usageLine());
    standardError().write("d88info --help explains the command.\n");
    return 1;
}

}  // namespace

// cppcheck-suppress constParameter ; the argument vector as main hands it on
int runInfo(int argc, char* argv[])
{
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.help) {
        standardOutput().write(usageLine());
        standardOutput().write(helpText());
        return checkOutput(0);
    }
    if (line.version) {
        standardOutput().write(versionLine);
        return checkOutput(0);
    }
    if (!line.problem.empty()) {
        return commandLineError(line.problem);
    }

    // The lists are read once, before any image; one that cannot be read
    // is said, and the others are used.
    bool listsRead = true;
    std::vector<DatList> lists;
    for (DatRead& read : readDatSources(line.dats)) {
        if (read.list) {
            lists.push_back(std::move(*read.list));
            continue;
        }
        listsRead = false;
        std::string where;
        if (read.line > 0) {
            where = " (line " + std::to_string(read.line) +
                    (read.column > 0 ? ", column " + std::to_string(read.column) : std::string()) + ")";
        }
        standardError().write("d88info: cannot read the list '" + escapeControls(read.path) + "'" + where + ": " +
                              read.reason + "\n");
    }
    // --dat implies the hashes it compares.
    const bool hashes = line.hash || !line.dats.empty();
    std::unique_ptr<Report> report;
    if (line.summary) {
        report = std::make_unique<SummaryReport>(hashes, !line.dats.empty());
    } else if (line.json) {
        report = std::make_unique<JsonReport>(line.tracks, hashes);
    } else {
        report = std::make_unique<FullReport>(line.tracks, hashes);
    }
    Progress progress;
    ReportWriter writer(*report, progress);
    if (!line.dats.empty()) {
        writer.matchAgainst(&lists);
    }
    // One job is the walk's thread alone, which reads each file itself, as
    // the parallel reading does when it has no worker.
    const int jobs = line.jobs != 0 ? line.jobs : defaultJobs();
    ParallelReading reading(writer, jobs > 1 ? jobs : 0);
    CollectionWalk walk(reading, progress);
    for (const std::string& path : line.paths) {
        walk.walkPath(path);
    }
    reading.finish();
    progress.hide();
    report->finish();
    return checkOutput(writer.everyImageRead() && walk.everyFolderRead() && listsRead ? 0 : 1);
}
