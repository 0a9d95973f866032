// d88info's walk in this process, each run in a child of it so that a walk
// that waits for ever or divides by zero fails its test alone: the parallel
// reading with no worker, with none to be had and with one, held to what
// one ImageReading gives on the same walk; and the words the walk gives for
// the system's reasons.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "d88/MemorySource.h"
#include "info/report/Report.h"
#include "info/text/Progress.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/ImageReading.h"
#include "info/walk/ParallelReading.h"
#include "info/walk/ReportWriter.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/Process.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/ZipBuilder.h"

namespace {

// A line for each image or place the report was given, and whether each
// came on the thread that made the report: the walk's.
class RecordingReport : public Report {
public:
    void image(const ImageFacts& facts) override
    {
        add("image " + placeOf(facts.place) + ", " + std::to_string(facts.disks.size()) + " disks");
    }
    void unreadable(const ImagePlace& place, const std::string& reason) override
    {
        add("unreadable " + placeOf(place) + ": " + reason);
    }

    std::vector<std::string> lines;
    bool onWalkThread = true;

private:
    void add(const std::string& line)
    {
        lines.push_back(line);
        onWalkThread = onWalkThread && std::this_thread::get_id() == walkThread;
    }
    static std::string placeOf(const ImagePlace& place)
    {
        return place.path + (place.member ? " (member " + place.member->text + ")" : "");
    }

    std::thread::id walkThread = std::this_thread::get_id();
};

// What a walk gave its report, and the workers its parallel reading started
// (-1 for one ImageReading).
struct Walked {
    std::vector<std::string> lines;
    bool onWalkThread = true;
    int workersStarted = -1;
};

// Walks paths with one ImageReading, or with a ParallelReading asked for
// the workers given.
Walked walk(const std::vector<std::string>& paths, std::optional<int> workers)
{
    RecordingReport report;
    Progress progress;
    ReportWriter writer(report, progress);
    Walked walked;
    std::unique_ptr<FoundFiles> reading;
    if (workers) {
        auto parallel = std::make_unique<ParallelReading>(writer, *workers);
        walked.workersStarted = parallel->workerCount();
        reading = std::move(parallel);
    } else {
        reading = std::make_unique<ImageReading>(writer);
    }
    CollectionWalk collection(*reading, progress);
    for (const std::string& path : paths) {
        collection.walkPath(path);
    }
    reading->finish();
    walked.lines = report.lines;
    walked.onWalkThread = report.onWalkThread;
    return walked;
}

class InfoWalkTest : public ::testing::Test {
protected:
    InfoWalkTest()
    {
        // Open to every user: a walk in a child may run as one without
        // privileges.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
    }

    std::string put(const std::string& relative, const Bytes& bytes) const
    {
        const std::filesystem::path path = dir.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, bytes);
        return path.string();
    }

    // Walks paths as walk does, in a child process run with options, which
    // is ended after a minute; a failure when the child did not end well.
    Walked walkInChild(const std::vector<std::string>& paths, int workers, ProcessOptions options,
                       bool unprivileged = false) const
    {
        const std::filesystem::path record = dir.path() / "walked.txt";
        // Made here, for a child without privileges to write.
        writeFile(record, {});
        std::filesystem::permissions(record, std::filesystem::perms::all & ~std::filesystem::perms::owner_exec &
                                                 ~std::filesystem::perms::group_exec &
                                                 ~std::filesystem::perms::others_exec);
        options.timeout = std::chrono::minutes(1);
        const int status = runInChild(
            [&] {
                const Walked walked = walk(paths, workers);
                std::ofstream out(record);
                out << walked.workersStarted << '\n' << walked.onWalkThread << '\n';
                for (const std::string& line : walked.lines) {
                    out << line << '\n';
                }
                return out.flush() ? 0 : 1;
            },
            options, unprivileged);
        EXPECT_EQ(status, 0) << "the walk did not end (-1), or its record was not written";
        Walked walked;
        std::ifstream in(record);
        std::string line;
        if (status != 0 || !std::getline(in, line)) {
            return walked;
        }
        walked.workersStarted = std::stoi(line);
        std::getline(in, line);
        walked.onWalkThread = line == "1";
        while (std::getline(in, line)) {
            walked.lines.push_back(line);
        }
        return walked;
    }

    TempDir dir;
};

// Without a worker, asked for none or given no thread by the system, the
// parallel reading reads each file on the walk's thread, as one
// ImageReading does: images, archives (one with a header that cannot be
// read), an image that cannot be opened and a file named on the command
// line.
TEST_F(InfoWalkTest, WithoutWorkersTheWalkReadsEachFileItself)
{
    put("w/a.d88", diskB());
    put("w/b.zip", ZipBuilder().member(storedMember("one.d88", diskB())).member(storedMember("two.d88", diskB())).build());
    Bytes cut = LzhBuilder().member(lzhMember("first.d88", diskB())).member(lzhMember("second.d88", diskB())).build();
    cut.resize(diskB().size() + 50);
    put("w/c.lzh", cut);
    std::filesystem::create_symlink("nowhere.d88", dir.path() / "w/d.d88");
    put("w/e.d88", Bytes(100, 'x'));
    const std::vector<std::string> paths = {(dir.path() / "w").string(), put("named.img", diskB())};
    const Walked alone = walk(paths, std::nullopt);
    ASSERT_EQ(alone.lines.size(), 8U) << ::testing::PrintToString(alone.lines);
    ASSERT_TRUE(alone.onWalkThread);

    // The limit of threads holds for the unprivileged user, not for root.
    ProcessOptions noThreads;
    noThreads.processesLimit = 1;
    struct Case {
        const char* name;
        int workers;
        ProcessOptions options;
        bool unprivileged;
    };
    const Case cases[] = {
        {"no worker asked for", 0, {}, false},
        {"fewer than none asked for", -1, {}, false},
        {"four asked for, no thread to be had", 4, noThreads, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walked walked = walkInChild(paths, c.workers, c.options, c.unprivileged);
        EXPECT_EQ(walked.workersStarted, 0);
        EXPECT_TRUE(walked.onWalkThread);
        EXPECT_EQ(walked.lines, alone.lines);
    }
}

// One worker reads a batch of files and one more, the last handed on only
// when the walk ends, to the end.
TEST_F(InfoWalkTest, OneWorkerReadsThirtyThreeImagesToTheEnd)
{
    for (int i = 0; i < 33; ++i) {
        put("w/image-" + std::to_string(100 + i) + ".d88", diskB());
    }
    const std::vector<std::string> paths = {(dir.path() / "w").string()};
    const Walked alone = walk(paths, std::nullopt);
    ASSERT_EQ(alone.lines.size(), 33U);
    EXPECT_EQ(alone.lines.back(), "image " + (dir.path() / "w/image-132.d88").string() + ", 1 disks");

    const Walked walked = walkInChild(paths, 1, {});
    EXPECT_EQ(walked.workersStarted, 1);
    EXPECT_TRUE(walked.onWalkThread);
    EXPECT_EQ(walked.lines, alone.lines);
}

// A reading that wants only some images of a file: each image is asked
// for once, in order, and only those wanted are read; a file read as found
// is an image or an archive as the walk took it, whatever its bytes.
class ChoosingOutput : public ReadingOutput {
public:
    explicit ChoosingOutput(std::vector<bool> wantedImages) : choices(std::move(wantedImages)) {}

    FactsWanted factsWanted() const override { return {}; }
    void write(ReadingEvent&& event) override
    {
        if (event.kind == ReadingEvent::Kind::image) {
            const ImagePlace& place = event.facts.place;
            read.push_back(place.member ? place.member->text : place.path);
        } else if (event.kind == ReadingEvent::Kind::unreadable) {
            read.push_back("unreadable " + event.place.path + ": " + event.text);
        }
    }
    bool wanted(const ImagePlace& /*place*/) override { return asked < choices.size() && choices[asked++]; }

    std::vector<bool> choices;
    std::size_t asked = 0;
    std::vector<std::string> read;
};

TEST(ImageReadingChoice, OnlyTheImagesWantedAreRead)
{
    const Bytes zip = ZipBuilder()
                          .member(storedMember("one.d88", diskB()))
                          .member(storedMember("notes.txt", Bytes(10, 'x')))
                          .member(deflatedMember("two.d88", diskB()))
                          .member(storedMember("three.d88", diskB()))
                          .build();
    const Bytes lzh = LzhBuilder().member(lzhMember("one.d88", diskB())).member(lzhMember("two.d88", diskB())).build();
    const Bytes image = diskB();
    struct Case {
        const char* name;
        const Bytes* bytes;
        std::string path;
        bool found, archive;
        std::vector<bool> choices;
        std::vector<std::string> read;
        std::size_t asked;
    };
    const Case cases[] = {
        {"the second image of a ZIP", &zip, "a.zip", false, false, {false, true, false}, {"two.d88"}, 3},
        {"every image of a ZIP", &zip, "a.zip", false, false, {true, true, true}, {"one.d88", "two.d88", "three.d88"}, 3},
        {"the first image of an LZH", &lzh, "a.lzh", false, false, {true, false}, {"one.d88"}, 2},
        {"an image file not wanted", &image, "a.d88", false, false, {false}, {}, 1},
        {"a ZIP found, named as an image", &zip, "a.d88", true, false, {true}, {"a.d88"}, 1},
        {"a ZIP found as an archive", &zip, "a.bin", true, true, {false, false, true}, {"three.d88"}, 3},
        {"an LZH found as an archive", &lzh, "a.lha", true, true, {false, true}, {"two.d88"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChoosingOutput output(c.choices);
        ImageReading reading(output);
        MemorySource bytes(c.bytes->data(), static_cast<std::int64_t>(c.bytes->size()));
        if (c.found) {
            reading.readFound(bytes, c.path, c.archive);
        } else {
            reading.readNamed(bytes, c.path);
        }
        EXPECT_EQ(output.read, c.read);
        EXPECT_EQ(output.asked, c.asked);
    }
}

// The words for the system's reasons that d88info gives: both refusals,
// EACCES and EPERM, are "permission denied".
TEST(CollectionWalkReasons, SystemReasonsAreWordedForThePath)
{
    struct Case {
        const char* name;
        int error;
        std::string words;
    };
    const Case cases[] = {
        {"no such file", ENOENT, "no such file or folder"},
        {"access refused", EACCES, "permission denied"},
        {"operation refused", EPERM, "permission denied"},
        {"a name too long", ENAMETOOLONG, "the path is too long"},
        {"any other, in the system's words", EIO, std::generic_category().message(EIO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reasonFor(std::error_code(c.error, std::generic_category())), c.words);
        EXPECT_EQ(reasonFor(std::error_code(c.error, std::system_category())), c.words);
    }
}

}  // namespace
