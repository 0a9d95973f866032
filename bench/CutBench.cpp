// How fast d88cut cuts a Disk A and walks the disks of an image, and how many
// bytes it reads from the image to do so.
//
// Every case runs on images made by the image builder in a scratch directory.
// Besides the time, each case reports what it took from the kernel per
// iteration, read from /proc/self/io before and after its timed loop:
// read_bytes (rchar: every byte that read() delivered, so stdio's buffer
// refills count whole, not just the bytes the program asked for) and
// read_calls (syscr). Nothing but the image is read inside the loops; the
// bytes written to the output files are not counted. On a system without
// /proc/self/io the two counters are left out.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/CutTable.h"
#include "tests/support/ImageBuilder.h"
#include "tool/Program.h"

namespace {

// ---------------------------------------------------------------------------
// Counting the bytes read

struct IoCount {
    std::int64_t bytes = 0;
    std::int64_t calls = 0;
};

std::optional<IoCount> readIoCount()
{
    const int fd = ::open("/proc/self/io", O_RDONLY);
    if (fd < 0) {
        return std::nullopt;
    }
    char text[512];
    std::size_t used = 0;
    for (;;) {
        const ssize_t got = ::read(fd, text + used, sizeof text - 1 - used);
        if (got <= 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text[used] = '\0';
    IoCount count;
    const char* bytes = std::strstr(text, "rchar: ");
    const char* calls = std::strstr(text, "syscr: ");
    if (bytes == nullptr || calls == nullptr) {
        return std::nullopt;
    }
    count.bytes = std::strtoll(bytes + 7, nullptr, 10);
    count.calls = std::strtoll(calls + 7, nullptr, 10);
    return count;
}

// What one look at /proc/self/io adds to the counters itself, taken off every
// measurement.
IoCount ioOverhead()
{
    static const IoCount overhead = [] {
        IoCount smallest{INT64_MAX, INT64_MAX};
        for (int i = 0; i < 8; ++i) {
            const auto first = readIoCount();
            const auto second = readIoCount();
            if (!first || !second) {
                return IoCount{};
            }
            smallest.bytes = std::min(smallest.bytes, second->bytes - first->bytes);
            smallest.calls = std::min(smallest.calls, second->calls - first->calls);
        }
        return smallest;
    }();
    return overhead;
}

// Starts counting when made; report() puts the reads per iteration into the
// state's counters.
class ReadCounter {
public:
    ReadCounter() : start(readIoCount()) {}

    void report(benchmark::State& state) const
    {
        const auto end = readIoCount();
        if (!start || !end || state.iterations() == 0) {
            return;
        }
        const IoCount overhead = ioOverhead();
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["read_bytes"] = static_cast<double>(end->bytes - start->bytes - overhead.bytes) / iterations;
        state.counters["read_calls"] = static_cast<double>(end->calls - start->calls - overhead.calls) / iterations;
    }

private:
    std::optional<IoCount> start;
};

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

// Disk A with every track's sectors stored from R 16 down to R 1.
Bytes reversedDiskA()
{
    DiskBuilder disk;
    disk.name("REVERSED A").bootSector(0xF3);
    for (int track = 28; track <= 32; ++track) {
        for (int r = 16; r >= 1; --r) {
            disk.sectors(track, r, r);
        }
    }
    return disk.build();
}

// A disk with every track full: sectors 1 to perTrack of sizeCode on each of
// its tracks, except that sector 1 of track 0 is a 256-byte boot sector that
// marks neither Disk A nor Disk B.
Bytes fullDisk(int tracks, int perTrack, std::uint8_t sizeCode)
{
    DiskBuilder disk;
    disk.name("FULL").bootSector(0x00);
    for (int track = 0; track < tracks; ++track) {
        for (int r = track == 0 ? 2 : 1; r <= perTrack; ++r) {
            SectorPlan sector;
            sector.c = static_cast<std::uint8_t>(track / 2);
            sector.h = static_cast<std::uint8_t>(track % 2);
            sector.r = static_cast<std::uint8_t>(r);
            sector.n = sizeCode;
            sector.data = sectorPattern(track, r, 128 << sizeCode);
            disk.sector(track, sector);
        }
    }
    return disk.build();
}

// A disk that holds only its boot sector.
Bytes bootOnlyDisk() { return DiskBuilder().name("BOOT ONLY").bootSector(0x00).build(); }

Bytes sixtyFour(const Bytes& disk) { return concat(std::vector<Bytes>(64, disk)); }

// The file offset of the data of sector R in a track of the first disk,
// found by walking the track's headers in memory.
std::int64_t sectorDataOffset(const Bytes& image, int track, int r)
{
    auto le = [&image](std::size_t at, int width) {
        std::uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i) {
            value = value * 256 + image.at(at + static_cast<std::size_t>(i));
        }
        return value;
    };
    std::size_t at = le(0x20 + 4 * static_cast<std::size_t>(track), 4);
    const std::uint32_t count = le(at + 4, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (image.at(at + 2) == r) {
            return static_cast<std::int64_t>(at + 16);
        }
        at += 16 + le(at + 14, 2);
    }
    throw std::runtime_error("sector not in the image");
}

// One cut as the program makes it: its file and its run of 256-byte sectors.
struct Cut {
    std::string fileName;
    int track;
    int r;
    int sectors;
};

std::vector<Cut> diskACuts()
{
    std::vector<Cut> cuts{{driverFileName, driverEntry.track, driverEntry.sector, driverEntry.length / 256}};
    for (int i = 0; i < musTableRows && musTable[i].sector != 0; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, musNamePattern, i);
        cuts.push_back({name, musTable[i].track, musTable[i].sector, musTable[i].length / 256});
    }
    return cuts;
}

// The scratch directory with every image, made once; the cases that run the
// program work inside it.
struct Scratch {
    TempDir dir;
    std::string diskA;
    std::string reversed;
    // 64 disks of each size, by the argument of the walk case.
    std::string walkImages[3];
    // Where each sector of the Disk A cuts lies, in the order the cuts read them.
    std::vector<std::int64_t> bootAndRunOffsets;

    Scratch()
    {
        const Bytes a = ::diskA().build();
        diskA = write("diskA.d88", a);
        reversed = write("reversed.d88", reversedDiskA());
        walkImages[0] = write("bootonly64.d88", sixtyFour(bootOnlyDisk()));
        walkImages[1] = write("2d64.d88", sixtyFour(fullDisk(80, 16, 1)));     // 320 KB each
        walkImages[2] = write("2hd64.d88", sixtyFour(fullDisk(154, 8, 3)));    // 1.2 MB each

        bootAndRunOffsets.push_back(sectorDataOffset(a, 0, 1));
        for (const Cut& cut : diskACuts()) {
            int track = cut.track;
            int r = cut.r;
            for (int i = 0; i < cut.sectors; ++i) {
                bootAndRunOffsets.push_back(sectorDataOffset(a, track, r));
                if (r == 16) {
                    ++track;
                    r = 1;
                } else {
                    ++r;
                }
            }
        }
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
    const std::vector<Cut> cuts = diskACuts();
    return std::all_of(cuts.begin(), cuts.end(), [](const Cut& cut) {
        return readFile(cut.fileName) == runPattern(cut.track, cut.r, cut.sectors);
    });
}

void removeCutFiles()
{
    for (const Cut& cut : diskACuts()) {
        std::filesystem::remove(cut.fileName);
    }
}

// ---------------------------------------------------------------------------
// The cases

// (a) The whole program on one Disk A: open, directory, boot sector, the six
// runs and the six output files.
void wholeCut(benchmark::State& state, const std::string& path)
{
    removeCutFiles();
    {
        const QuietStdout quiet;
        const ReadCounter counter;
        for (auto _ : state) {
            benchmark::DoNotOptimize(runOn(path));
        }
        counter.report(state);
    }
    if (!cutFilesAreRight()) {
        state.SkipWithError("the cut files differ from the image");
    }
}

void BM_WholeCut(benchmark::State& state) { wholeCut(state, scratch().diskA); }

// (d) The same on a Disk A whose tracks hold their sectors in reverse order.
void BM_WholeCutReversedTracks(benchmark::State& state) { wholeCut(state, scratch().reversed); }

// The reader's share of (a): the same reads through D88Image into
// transferBuffer, with no output file and no console line.
void BM_ReaderOnlyCut(benchmark::State& state)
{
    const std::string& path = scratch().diskA;
    const std::vector<Cut> cuts = diskACuts();
    const ReadCounter counter;
    for (auto _ : state) {
        (void)image.open(path.c_str());
        (void)image.selectDisk(0);
        image.setSectorRange(1, 16);
        benchmark::DoNotOptimize(image.readSector(0, 0, 0, 1, 1, transferBuffer, 256));
        for (const Cut& cut : cuts) {
            benchmark::DoNotOptimize(
                image.readRun(cut.track, cut.track / 2, cut.track % 2, cut.r, 1, transferBuffer, cut.sectors * 256));
        }
        benchmark::ClobberMemory();
    }
    counter.report(state);
}

// (b) The floor: the boot sector and the 53 sectors of the six runs read with
// one fseek and one fread each at offsets known in advance, from an image
// opened for the purpose.
void floorReads(benchmark::State& state, bool writeFiles)
{
    const Scratch& made = scratch();
    const std::vector<Cut> cuts = diskACuts();
    const ReadCounter counter;
    for (auto _ : state) {
        std::FILE* file = std::fopen(made.diskA.c_str(), "rb");
        std::size_t next = 0;
        std::fseek(file, static_cast<long>(made.bootAndRunOffsets[next++]), SEEK_SET);
        benchmark::DoNotOptimize(std::fread(transferBuffer, 1, 256, file));
        for (const Cut& cut : cuts) {
            for (int i = 0; i < cut.sectors; ++i) {
                std::fseek(file, static_cast<long>(made.bootAndRunOffsets[next++]), SEEK_SET);
                benchmark::DoNotOptimize(std::fread(transferBuffer + std::ptrdiff_t{256} * i, 1, 256, file));
            }
            if (writeFiles) {
                std::FILE* out = std::fopen(cut.fileName.c_str(), "wb");
                std::fwrite(transferBuffer, 1, static_cast<std::size_t>(cut.sectors) * 256, out);
                std::fclose(out);
            }
        }
        std::fclose(file);
        benchmark::ClobberMemory();
    }
    counter.report(state);
}

void BM_FloorReads(benchmark::State& state) { floorReads(state, false); }

// The floor of the whole job: the same reads, and the six files written.
void BM_FloorReadsAndWrites(benchmark::State& state)
{
    removeCutFiles();
    floorReads(state, true);
    if (!cutFilesAreRight()) {
        state.SkipWithError("the floor's files differ from the image");
    }
}

// (c) The directory walk and the boot-sector reads of 64 disks: bare boot
// sectors (argument 0), full 320 KB 2D disks (1) or full 1.2 MB 2HD disks (2).
// No disk is Disk A or Disk B, so the program prints and cuts nothing.
void BM_DirectoryWalk64Disks(benchmark::State& state)
{
    static const char* const labels[] = {"boot sector only", "320 KB each", "1.2 MB each"};
    const auto kind = static_cast<std::size_t>(state.range(0));
    const std::string& path = scratch().walkImages[kind];
    state.SetLabel(labels[kind]);
    state.counters["image_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    const ReadCounter counter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(runOn(path));
    }
    counter.report(state);
    if (image.diskCount() != 64) {
        state.SkipWithError("the walk did not find 64 disks");
    }
}

BENCHMARK(BM_WholeCut);
BENCHMARK(BM_WholeCutReversedTracks);
BENCHMARK(BM_ReaderOnlyCut);
BENCHMARK(BM_FloorReads);
BENCHMARK(BM_FloorReadsAndWrites);
BENCHMARK(BM_DirectoryWalk64Disks)->Arg(0)->Arg(1)->Arg(2);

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
                const auto bytes = run.counters.find("read_bytes");
                if (bytes != run.counters.end()) {
                    readBytes[name] = bytes->second.value;
                }
            }
        }
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        out << "\nRatios (time; bytes read from the image):\n";
        ratio(out, "whole cut / floor reads", "BM_WholeCut", "BM_FloorReads");
        ratio(out, "whole cut / floor reads and writes", "BM_WholeCut", "BM_FloorReadsAndWrites");
        ratio(out, "reader-only cut / floor reads", "BM_ReaderOnlyCut", "BM_FloorReads");
        ratio(out, "reversed tracks / whole cut", "BM_WholeCutReversedTracks", "BM_WholeCut");
        ratio(out, "walk of 1.2 MB disks / walk of 320 KB disks", "BM_DirectoryWalk64Disks/2",
              "BM_DirectoryWalk64Disks/1");
        ratio(out, "walk of 1.2 MB disks / walk of boot sectors", "BM_DirectoryWalk64Disks/2",
              "BM_DirectoryWalk64Disks/0");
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
        std::snprintf(line, sizeof line, "  %-44s %6.2f", what, t->second / b->second);
        out << line;
        const auto tb = readBytes.find(top);
        const auto bb = readBytes.find(bottom);
        if (tb != readBytes.end() && bb != readBytes.end() && bb->second > 0) {
            std::snprintf(line, sizeof line, "; %6.2f", tb->second / bb->second);
            out << line;
        }
        out << '\n';
    }

    std::map<std::string, double> seconds;
    std::map<std::string, double> readBytes;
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
    ioOverhead();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    (void)image.open(nullptr);
    std::filesystem::current_path(start);
    return reporter.anyFailed() ? 1 : 0;
}
