// How fast d88cut cuts a Disk A and walks the disks of an image, inside one
// process. The whole processes, d88cut against a floor program, are compared
// by compare.sh, which also counts the bytes and the system calls of each on
// the same images.
//
// Every case runs on images made by the image builder in a scratch directory.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "bench/BenchImages.h"
#include "bench/IdealLayout.h"
#include "d88/SectorPosition.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"
#include "tests/support/ImageBuilder.h"
#include "tool/Program.h"

namespace {

// The program prints its lines on standard output; while a case runs they go
// to /dev/null, so that only the benchmark's report reaches the console.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved = -1;
};

// ---------------------------------------------------------------------------
// The images

// The scratch directory with every image, made once; the cases that run the
// program work inside it.
struct Scratch {
    TempDir dir;
    std::string diskA;   // one full 2D Disk A
    std::string walk64;  // 64 full 2HD disks of 1.2 MB, none of them Disk A or B

    Scratch()
    {
        diskA = write("diska.d88", fullDiskA(diskATracks2d));
        walk64 = write("other64.d88", concat(std::vector<Bytes>(64, fullOtherDisk(154, 8, 3))));
        std::filesystem::current_path(dir.path());
    }

    std::string write(const char* name, const Bytes& bytes) const
    {
        const std::filesystem::path path = dir.path() / name;
        writeFile(path, bytes);
        return path.string();
    }
};

Scratch& scratch()
{
    static Scratch made;
    return made;
}

struct DiskACuts {
    CutRequest list[maxDiskACuts];
    std::int32_t count;

    DiskACuts() : list{}, count(listDiskACuts(list)) {}
    const CutRequest* begin() const { return list; }
    const CutRequest* end() const { return list + count; }
};

int runOn(const std::string& path)
{
    std::string programName = "d88cut";
    std::string imagePath = path;
    char* argv[] = {programName.data(), imagePath.data(), nullptr};
    return runProgram(2, argv);
}

// The files of one Disk A cut must be what the image holds, or the figures
// mean nothing.
bool cutFilesAreRight()
{
    const DiskACuts cuts;
    return std::all_of(cuts.begin(), cuts.end(), [](const CutRequest& cut) {
        return readFile(cut.fileName) == runPattern(cut.track, cut.r, static_cast<int>(cut.length / idealSectorSize));
    });
}

void removeCutFiles()
{
    for (const CutRequest& cut : DiskACuts()) {
        std::filesystem::remove(cut.fileName);
    }
}

// ---------------------------------------------------------------------------
// The cases

// The whole program on one Disk A: open, directory, boot sector, the six
// runs and the six output files.
void BM_WholeCut(benchmark::State& state)
{
    const std::string& path = scratch().diskA;
    removeCutFiles();
    {
        const QuietStdout quiet;
        for (auto _ : state) {
            benchmark::DoNotOptimize(runOn(path));
        }
    }
    if (!cutFilesAreRight()) {
        state.SkipWithError("the cut files differ from the image");
    }
}

// The reader's share of the whole cut: the program's recognition of the
// disk and its six runs through D88Image into transferBuffer, with no
// output file and no console line.
void BM_ReaderOnlyCut(benchmark::State& state)
{
    const std::string& path = scratch().diskA;
    const DiskACuts cuts;
    const auto wholeRun = [](const CutRequest& cut) { return cut.skip + cut.length; };
    const auto readWhole = [&wholeRun](std::int64_t sum, const CutRequest& cut) {
        return sum + image.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, transferBuffer, wholeRun(cut));
    };
    std::int64_t completed = 0;
    for (auto _ : state) {
        if (!image.open(path.c_str()) || recogniseDisk(image, 0, transferBuffer) != DiskKind::diskA) {
            state.SkipWithError("the image is no Disk A");
            break;
        }
        completed = std::accumulate(cuts.begin(), cuts.end(), completed, readWhole);
        benchmark::ClobberMemory();
    }
    const std::int64_t wanted = std::accumulate(cuts.begin(), cuts.end(), std::int64_t{0},
                                                [&wholeRun](std::int64_t sum, const CutRequest& cut) {
                                                    return sum + wholeRun(cut);
                                                });
    if (completed != wanted * static_cast<std::int64_t>(state.iterations())) {
        state.SkipWithError("a run ended early");
    }
}

// The floor: the boot sector and the 53 sectors of the six runs, read with
// one positioned read each at the offsets of the ideal layout, from an
// image opened for the purpose.
void BM_FloorReads(benchmark::State& state)
{
    const std::string& path = scratch().diskA;
    const DiskACuts cuts;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("cannot open the image");
            break;
        }
        bool complete = ::pread(fd, transferBuffer, bootSectorSize, idealSectorData(0, 1)) == bootSectorSize;
        for (const CutRequest& cut : cuts) {
            SectorPosition at{cut.track, cut.c, cut.h, cut.r};
            for (std::int64_t done = 0; done < cut.length; done += idealSectorSize) {
                complete = complete && ::pread(fd, transferBuffer + done, idealSectorSize,
                                               idealSectorData(at.track, at.r)) == idealSectorSize;
                at = nextInRun(at, runFirstSector, runLastSector);
            }
        }
        ::close(fd);
        benchmark::ClobberMemory();
        if (!complete) {
            state.SkipWithError("a floor read came up short");
            break;
        }
    }
}

// The directory walk and the boot-sector reads of 64 disks of 1.2 MB. No disk
// is Disk A or Disk B, so the program prints and cuts nothing.
void BM_DirectoryWalk64Disks(benchmark::State& state)
{
    const std::string& path = scratch().walk64;
    state.counters["image_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        benchmark::DoNotOptimize(runOn(path));
    }
    if (image.diskCount() != 64) {
        state.SkipWithError("the walk did not find 64 disks");
    }
}

BENCHMARK(BM_WholeCut);
BENCHMARK(BM_ReaderOnlyCut);
BENCHMARK(BM_FloorReads);
BENCHMARK(BM_DirectoryWalk64Disks);

// ---------------------------------------------------------------------------
// The report: the console table, then the ratios of the cuts to the floor.

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        // One figure per case: its median when it was repeated, else its run.
        for (const Run& run : reports) {
            failed = failed || run.error_occurred;
            const bool single = run.run_type == Run::RT_Iteration && reports.size() == 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((single || median) && !run.error_occurred && run.iterations > 0) {
                const std::string name = run.run_name.str();
                seconds[name] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        out << "\nRatio (time):\n";
        ratio(out, "reader-only cut / floor reads", "BM_ReaderOnlyCut", "BM_FloorReads");
    }

    // A case that found its results wrong fails the whole run.
    bool anyFailed() const { return failed; }

private:
    void ratio(std::ostream& out, const char* what, const std::string& top, const std::string& bottom) const
    {
        const auto t = seconds.find(top);
        const auto b = seconds.find(bottom);
        if (t == seconds.end() || b == seconds.end()) {
            return;
        }
        char line[160];
        std::snprintf(line, sizeof line, "  %-44s %6.2f\n", what, t->second / b->second);
        out << line;
    }

    std::map<std::string, double> seconds;
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::filesystem::path start = std::filesystem::current_path();
    scratch();  // made before any case runs, so that no case times it
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    (void)image.open(nullptr);
    std::filesystem::current_path(start);
    return reporter.anyFailed() ? 1 : 0;
}
