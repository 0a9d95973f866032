// d88info with several workers (-j, --jobs) against one: over a generated
// collection, a zipped one and a tree of every fault the walk survives, the
// bytes of standard output and standard error, the two in one file (each
// note in its place among the report's lines) and the exit status are
// those of -j 1, for every report. The tree lies in ../images, seen from
// the working directory the program runs in, which must stay empty.
//
// A Windows build (D88INFO_EXE with D88CUT_LAUNCHER, under wine) runs the
// same cases but the fault tree, whose FIFOs, links and file modes are
// POSIX's.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/CollectionImages.h"
#include "tests/support/ByteCompare.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/ManyMembers.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/ZipBuilder.h"

namespace {

const std::string images = "../images/";

// The worker counts each run is compared at, -j 1's run the one they are
// held to; an empty count runs d88info without -j, with the default.
const std::vector<std::vector<std::string>> jobSettings = {{"-j", "2"}, {"--jobs", "8"}, {}};

// The reports: full, --summary, --json (with the hashes of every file),
// and --tracks.
const std::vector<std::vector<std::string>> plainReports = {{}, {"--summary"}, {"--json", "--hash"}};
const std::vector<std::vector<std::string>> reportsWithTracks = {{}, {"--summary"}, {"--json"}, {"--tracks"}};

// Where two outputs first differ, with the text around it on each side.
::testing::AssertionResult sameOutput(const Bytes& actual, const Bytes& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t from = at < 200 ? 0 : at - 200;
    const auto around = [from](const Bytes& bytes) {
        return from >= bytes.size() ? std::string() : asText(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                                                  bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                                      std::min(bytes.size(), from + 400))));
    };
    return ::testing::AssertionFailure() << "the outputs differ at byte " << at << " of " << actual.size() << " and "
                                         << expected.size() << "\n--- with workers:\n"
                                         << around(actual) << "\n--- with -j 1:\n"
                                         << around(expected);
}

enum class Unprivileged { no, yes };

class InfoJobsTest : public ProgramTest {
protected:
    InfoJobsTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}

    // Runs d88info with -j 1 and then with each of jobSettings on the same
    // paths, for each of the reports given, and holds every run to the
    // first: the two streams apart, then in one file. Gives the -j 1 runs'
    // outputs, the streams apart, for the caller to check that they say
    // something. Every run is unprivileged when asked (see
    // runUnprivileged).
    std::vector<ProcessResult> expectSameWithAnyJobs(const std::vector<std::string>& paths,
                                                     const std::vector<std::vector<std::string>>& reports,
                                                     Unprivileged as = Unprivileged::no, ProcessOptions options = {})
    {
        const auto runOnce = [this, as](const std::vector<std::string>& arguments, const ProcessOptions& given) {
            return as == Unprivileged::yes ? runUnprivileged(arguments, given) : ProgramTest::run(arguments, given);
        };
        std::vector<ProcessResult> alone;
        for (const std::vector<std::string>& report : reports) {
            for (const bool merged : {false, true}) {
                options.errorsWithOutput = merged;
                std::vector<std::string> arguments = report;
                arguments.insert(arguments.end(), paths.begin(), paths.end());
                std::vector<std::string> one = {"-j", "1"};
                one.insert(one.end(), arguments.begin(), arguments.end());
                const ProcessResult expected = runOnce(one, options);
                if (!merged) {
                    alone.push_back(expected);
                }
                for (const std::vector<std::string>& jobs : jobSettings) {
                    std::vector<std::string> withJobs = jobs;
                    withJobs.insert(withJobs.end(), arguments.begin(), arguments.end());
                    std::string shown = merged ? "both streams in one file:" : "";
                    for (const std::string& argument : jobs.empty() ? report : withJobs) {
                        shown += " " + argument;
                    }
                    SCOPED_TRACE(shown.empty() ? "the default" : shown);
                    const ProcessResult result = runOnce(withJobs, options);
                    EXPECT_EQ(result.exitStatus, expected.exitStatus);
                    EXPECT_TRUE(sameOutput(result.out, expected.out)) << "standard output";
                    EXPECT_TRUE(sameOutput(result.err, expected.err)) << "standard error";
                }
            }
        }
        EXPECT_TRUE(filesLeft().empty());
        return alone;
    }
};

// ---- A generated collection ---------------------------------------------

// 2,000 images of every kind of the benchmark's collection in turn, 50 to a
// folder, with a text file in each folder that the walk passes by.
TEST_F(InfoJobsTest, GeneratedCollectionIsTheSameWithAnyJobs)
{
    constexpr int count = 2000;
    constexpr int perFolder = 50;
    std::vector<Bytes> kinds(10);
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        kinds[kind] = collectionImage(static_cast<int>(kind), 0);
    }
    const std::filesystem::path tree = imageDir() / "collection";
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path folder = boxFolder(tree, i, perFolder);
        if (i % perFolder == 0) {
            std::filesystem::create_directories(folder);
            writeFile(folder / "notes.txt", textBytes("Not an image.\n"));
        }
        // The texts (kind 9) of every length up to a disk header's and past.
        writeFile(folder / (numbered("image", i, 5) + ".d88"), i % 10 == 9 ? collectionImage(9, i % 997) : kinds[static_cast<std::size_t>(i % 10)]);
    }
    const std::vector<ProcessResult> alone = expectSameWithAnyJobs({images + "collection"}, reportsWithTracks);
    const std::vector<std::string> summary = linesOf(asText(alone[1].out));
    ASSERT_EQ(summary.size(), static_cast<std::size_t>(count) + 1);
    EXPECT_EQ(summary.back(), linesOf(totals(count, 400, 400, 400, 0)).back());
    EXPECT_EQ(alone[1].exitStatus, 0);
}

// ---- A zipped collection ------------------------------------------------

// Archives of one image each among loose images, an archive of many
// members with texts among them, an archive whose members cannot be read,
// one that holds no image and one cut short before its directory.
TEST_F(InfoJobsTest, ZippedCollectionIsTheSameWithAnyJobs)
{
    const int kinds[] = {0, 1, 2, 3, 5};
    std::vector<Bytes> archives(std::size(kinds));
    std::transform(std::begin(kinds), std::end(kinds), archives.begin(), [](int kind) {
        return ZipBuilder().member(deflatedMember("image.d88", collectionImage(kind, 0))).build();
    });
    for (int i = 0; i < 160; ++i) {
        const std::string folder = "zipped/" + numbered("box", i / 20, 2) + "/";
        put(folder + numbered("image", i, 5) + ".zip", archives[static_cast<std::size_t>(i % 5)]);
        if (i % 7 == 0) {
            put(folder + numbered("image", i, 5) + "-loose.d88", collectionImage(i % 10, i));
        }
    }
    ZipBuilder set;
    for (int i = 0; i < 120; ++i) {
        if (i % 50 == 0) {
            set.member(deflatedMember(numbered("notes", i, 5) + ".txt", textBytes("Not an image.\n")));
        }
        set.member(deflatedMember(numbered("image", i, 5) + ".d88", collectionImage(kinds[i % 5], 0)));
    }
    const Bytes many = set.build();
    put("zipped/box-03/many.zip", many);
    ZipEntryPlan crc = storedMember("crc.d88", collectionImage(3, 0));
    crc.crc = crcOf(collectionImage(3, 0)) ^ 1U;
    ZipEntryPlan packed = storedMember("packed.d88", collectionImage(3, 0));
    packed.method = 14;
    put("zipped/box-05/faults.zip", ZipBuilder()
                                        .member(storedMember("ok.d88", collectionImage(0, 0)))
                                        .member(crc)
                                        .member(storedMember("between.d88", collectionImage(3, 0)))
                                        .member(packed)
                                        .build());
    put("zipped/box-05/none.zip", ZipBuilder().member(storedMember("readme.txt", textBytes("Nothing.\n"))).build());
    Bytes broken = many;
    broken.resize(broken.size() / 2);
    put("zipped/box-07/broken.zip", broken);

    const std::vector<ProcessResult> alone =
        expectSameWithAnyJobs({images + "zipped", images + "zipped/box-03/many.zip", images + "zipped/box-00"}, plainReports);
    const std::string summary = asText(alone[1].out);
    EXPECT_EQ(alone[1].exitStatus, 1);
    EXPECT_NE(summary.find("../images/zipped/box-03/many.zip (member image-00119.d88)\n"), std::string::npos);
    const std::string notes = asText(alone[1].err);
    EXPECT_NE(notes.find("(member crc.d88)': CRC-32 mismatch\n"), std::string::npos) << notes;
    EXPECT_NE(notes.find("'../images/zipped/box-07/broken.zip': directory cannot be read"), std::string::npos)
        << notes;
}

// ---- Archives of many members -------------------------------------------

// Archives of many members among loose images, more than the files
// waiting for their turn have room for: workers wait for room, or for their
// archive's turn, and the report is still that of -j 1.
TEST_F(InfoJobsTest, ArchivesOfManyMembersAreTheSameWithAnyJobs)
{
    const auto member = [](int m) { return m % 3 == 2 ? collectionImage(9, 300 + m) : collectionImage(m % 3 == 0 ? 3 : 6, 0); };
    ZipBuilder zip;
    LzhBuilder lzh;
    for (int m = 0; m < 100; ++m) {
        zip.member(deflatedMember(numbered("image", m, 3) + ".d88", member(m)));
        lzh.member(lzhMember(numbered("image", m, 3) + ".d88", member(m)));
    }
    const Bytes zipBytes = zip.build();
    const Bytes lzhBytes = lzh.build();
    for (int i = 0; i < 24; ++i) {
        const std::string folder = "a/" + numbered("box", i / 8, 2) + "/" + numbered("set", i, 2);
        put(folder + ".lzh", lzhBytes);
        put(folder + ".zip", zipBytes);
        put(folder + "-loose.d88", collectionImage(i % 10, i));
    }
    ProcessOptions options;
    // Workers that wait for each other for ever fail the test.
    options.timeout = std::chrono::minutes(1);
    const std::vector<ProcessResult> alone = expectSameWithAnyJobs({images + "a"}, plainReports, Unprivileged::no, options);
    const std::vector<std::string> summary = linesOf(asText(alone[1].out));
    ASSERT_EQ(summary.size(), 24U * 201 + 1);
    EXPECT_EQ(alone[1].exitStatus, 0);
}

// Where the summary of a long run went: its lines are counted and its last
// two kept, so that the test holds none of it.
struct SummaryEnd {
    std::uint64_t lines = 0;
    std::string beforeLast;
    std::string last;
};

SummaryEnd summaryEnd(const std::filesystem::path& path)
{
    SummaryEnd end;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        ++end.lines;
        end.beforeLast = std::move(end.last);
        end.last = std::move(line);
    }
    return end;
}

// An archive's members go to the writer as they are read, whatever their
// number: 20,000 and 200,000 members of 1 KiB of zeros (each read as 64
// disks without a boot sector, some 190 KB of facts), in an LZH and a ZIP
// archive, read with several workers under a limit of the address space
// that the facts of 20,000 members kept until the archive's end (3.7 GB)
// pass by far. The archives are written a member at a time, and the
// summary goes to a file that is only counted.
TEST_F(InfoJobsTest, ArchiveMembersGoToTheWriterAsTheyAreRead)
{
    if (const char* why = addressSpaceCannotBeLimited()) {
        GTEST_SKIP() << why;
    }
    struct Case {
        const char* name;
        void (*write)(const std::filesystem::path&, std::size_t, std::size_t);
        std::size_t members;
    };
    const Case cases[] = {
        {"zeros.lzh", writeLzhOfZeros, 20000},
        {"zeros.zip", writeZipOfZeros, 20000},
        {"zeros.lzh", writeLzhOfZeros, 200000},
        {"zeros.zip", writeZipOfZeros, 200000},
    };
    const std::filesystem::path summary = dir.path() / "summary.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.members) + " members");
        c.write(imageDir() / c.name, c.members, 1024);
        writeFile(summary, {});
        ProcessOptions options;
        options.outputTo = summary;
        // The one archive keeps one worker busy (a second may start and
        // wait): the threads' stacks and allocator arenas fit with room.
        options.addressSpaceLimit = std::uint64_t{256} << 20;
        options.timeout = std::chrono::minutes(2);
        const ProcessResult result = run({"-j", "16", "--summary", images + c.name}, options);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.err), "");
        const SummaryEnd end = summaryEnd(summary);
        EXPECT_EQ(end.lines, c.members + 1);
        EXPECT_EQ(end.last + "\n", totals(static_cast<int>(c.members), 0, 0, 0, 0));
        const std::string lastMember = images + c.name + " (member " + zerosMemberName(c.members - 1) + ")";
        EXPECT_EQ(end.beforeLast.substr(end.beforeLast.size() - std::min(end.beforeLast.size(), lastMember.size())),
                  lastMember);
        std::filesystem::remove(imageDir() / c.name);
        std::filesystem::remove(summary);
    }
}

// ---- Every fault the walk survives ---------------------------------------

// Among a few hundred images, so that many workers are busy: a FIFO of an
// image's name, a link that leads nowhere, links to the folders above, a
// file and a folder whose modes keep them from being read, a text and a cut
// off image of an image's name; named on the command line, a path that is
// missing, a link to a folder above, a text file and a folder.
TEST_F(InfoJobsTest, FaultTreeIsTheSameWithAnyJobs)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "FIFOs, links and file modes are POSIX's; the Windows build is not tried on them";
    }
    for (int i = 0; i < 300; ++i) {
        const std::string folder = "f/" + numbered("box", i / 30, 2) + "/";
        put(folder + numbered("image", i, 3) + ".d88", collectionImage(i % 9, 0));
        if (i % 30 == 10) {
            ASSERT_EQ(mkfifo((imageDir() / (folder + numbered("image", i, 3) + "-fifo.d88")).c_str(), 0600), 0);
        }
        if (i % 30 == 20) {
            std::filesystem::create_symlink("nowhere.d88", imageDir() / (folder + numbered("image", i, 3) + "-gone.d88"));
            std::filesystem::create_directory_symlink("..", imageDir() / (folder + numbered("up", i, 3) + ".d88"));
        }
    }
    put("f/box-02/locked.d88", collectionImage(3, 0));
    put("f/box-04/shut/inside.d88", collectionImage(3, 0));
    put("f/box-06/text.d88", collectionImage(9, 300));
    put("f/box-06/cut.d88", collectionImage(8, 0));
    put("named.txt", textBytes("Not an image.\n"));
    std::filesystem::create_directory_symlink("f", imageDir() / "named-link");
    ASSERT_EQ(chmod((imageDir() / "f/box-02/locked.d88").c_str(), 0), 0);
    ASSERT_EQ(chmod((imageDir() / "f/box-04/shut").c_str(), 0), 0);
    // Root reads whatever the modes say, so run as root, the program runs
    // as an unprivileged user, to whom the modes apply.
    const std::vector<ProcessResult> alone =
        expectSameWithAnyJobs({images + "f", images + "missing.d88", images + "named.txt",
                               images + "named-link/box-01", images + "f/box-02/locked.d88"},
                              reportsWithTracks, Unprivileged::yes);
    ASSERT_EQ(chmod((imageDir() / "f/box-04/shut").c_str(), 0700), 0);
    EXPECT_EQ(alone[1].exitStatus, 1);
    const std::string notes = asText(alone[1].err);
    for (const char* note :
         {"d88info: passed by '../images/f/box-00/image-010-fifo.d88': not a regular file\n",
          "d88info: cannot open the image '../images/f/box-00/image-020-gone.d88': no such file or folder\n",
          "d88info: cannot open the image '../images/f/box-02/locked.d88': permission denied\n",
          "d88info: cannot read the folder '../images/f/box-04/shut': permission denied\n",
          "d88info: cannot open the image '../images/missing.d88': no such file or folder\n"}) {
        EXPECT_NE(notes.find(note), std::string::npos) << note;
    }
    const std::vector<std::string> lines = linesOf(asText(alone[1].out));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), linesOf(totals(347, 74, 74, 74, 14)).back());
}

// ---- No thread to be had ------------------------------------------------

// Where the system gives no thread, d88info reads each file on the walk's
// own thread whatever the workers asked for: images, archives of both
// kinds, an image cut short and a file named on the command line give the
// bytes of -j 1.
TEST_F(InfoJobsTest, NoThreadToBeHadIsTheSameWithAnyJobs)
{
    if (launched()) {
        GTEST_SKIP() << "a launcher (wine, valgrind) starts threads of its own";
    }
    if (leakCheckAtExit) {
        GTEST_SKIP() << "the leak check at the end of a run starts a thread of its own";
    }
    for (int i = 0; i < 80; ++i) {
        put("n/" + numbered("image", i, 3) + ".d88", collectionImage(i % 9, 0));
    }
    put("n/set.zip", ZipBuilder()
                         .member(deflatedMember("one.d88", collectionImage(0, 0)))
                         .member(storedMember("two.d88", collectionImage(3, 0)))
                         .build());
    put("n/set.lzh", LzhBuilder().member(lzhMember("one.d88", collectionImage(6, 0))).build());
    put("n/text.d88", collectionImage(9, 300));
    put("named.img", collectionImage(0, 0));
    ProcessOptions noThreads;
    // The limit holds for the unprivileged user the program runs as, not
    // for root.
    noThreads.processesLimit = 1;
    // A reading that waits for workers it could not start fails the test.
    noThreads.timeout = std::chrono::seconds(30);
    const std::vector<ProcessResult> alone =
        expectSameWithAnyJobs({images + "n", images + "named.img"}, plainReports, Unprivileged::yes, noThreads);
    const std::vector<std::string> summary = linesOf(asText(alone[1].out));
    ASSERT_EQ(summary.size(), 80U + 3 + 1 + 1 + 1);
    EXPECT_EQ(alone[1].exitStatus, 0);
}

// ---- The command line -------------------------------------------------------

// -j and --jobs take a number of workers from 1 to 64, the next argument;
// anything else is a command-line error, with the usage lines, before any
// image is read.
TEST_F(InfoJobsTest, WorkerCountOutsideItsRangeIsACommandLineError)
{
    const std::string image = images + "a.d88";
    put("a.d88", collectionImage(0, 0));
    const std::string usage = "Usage: d88info [--summary|--json] [--tracks] [--hash] [--dat F] [-j N] PATH...\n"
                              "d88info --help explains the command.\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string problem;  // empty for a valid command line
    };
    const Case cases[] = {
        {"one", {"-j", "1", image}, ""},
        {"the most", {"--jobs", "64", image}, ""},
        {"with a leading zero", {"-j", "08", image}, ""},
        {"zero", {"-j", "0", image}, "-j wants a number of workers from 1 to 64, not '0'"},
        {"one past the most", {"--jobs", "65", image}, "--jobs wants a number of workers from 1 to 64, not '65'"},
        {"far past the most", {"-j", "99999999999999999999", image},
         "-j wants a number of workers from 1 to 64, not '99999999999999999999'"},
        {"not a number", {"-j", "many", image}, "-j wants a number of workers from 1 to 64, not 'many'"},
        {"a number and more", {"-j", "4x", image}, "-j wants a number of workers from 1 to 64, not '4x'"},
        {"empty", {"-j", "", image}, "-j wants a number of workers from 1 to 64, not ''"},
        {"negative, which is an option", {"-j", "-4", image}, "-j wants a number of workers from 1 to 64"},
        {"at the end", {image, "--jobs"}, "--jobs wants a number of workers from 1 to 64"},
        {"joined to it", {"-j4", image}, "unknown option '-j4'"},
    };
    const std::string report = asText(run({"-j", "1", image}).out);
    ASSERT_FALSE(report.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = run(c.arguments);
        if (c.problem.empty()) {
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(asText(result.out), report);
            EXPECT_EQ(asText(result.err), "");
        } else {
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(asText(result.out), "");
            EXPECT_EQ(asText(result.err), "d88info: " + c.problem + "\n" + usage);
        }
    }
    // --help wins over a count that is wrong, and is no count itself.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"-j", "0", "--help"}, {"-j", "--help"}}) {
        const ProcessResult help = run(arguments);
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(asText(help.out).rfind("Usage: d88info", 0), 0U);
        EXPECT_NE(asText(help.out).find("  -j N, --jobs N\n"), std::string::npos);
    }
}

}  // namespace
