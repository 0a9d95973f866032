// Runs the built d88cut in a fresh directory and compares, byte for byte,
// what it prints, its exit status and the files it leaves.
//
// D88CUT_EXE names another executable to test (a Windows build, say), and
// D88CUT_LAUNCHER a command that runs it (wine, or valgrind with its options).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ByteCompare.h"
#include "tests/support/CutExpectations.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/Mounts.h"
#include "tests/support/ProgramTest.h"

namespace {

class CliTest : public ProgramTest {
protected:
    CliTest() : ProgramTest(D88CUT_DEFAULT_EXE, "D88CUT_EXE") {}

    // Expects on standard error exactly one line for each output that was not
    // written, in this order, each with the reason this machine's C library
    // gives. Under a launcher (wine has texts of its own) the reason is only
    // checked to be a text of its own or absent.
    void expectNotWritten(const Bytes& err, const std::vector<std::pair<std::string, std::string>>& lines) const
    {
        if (!launched()) {
            Bytes expected;
            for (const auto& [name, reason] : lines) {
                const Bytes line = notWritten(name, reason);
                expected.insert(expected.end(), line.begin(), line.end());
            }
            EXPECT_TRUE(sameBytes(err, expected));
            return;
        }
        std::string rest(err.begin(), err.end());
        EXPECT_EQ(rest.find('\r'), std::string::npos) << rest;
        for (const auto& line : lines) {
            SCOPED_TRACE(line.first);
            const std::size_t end = rest.find('\n');
            ASSERT_NE(end, std::string::npos) << rest;
            const std::string got = rest.substr(0, end);
            const std::string start = "d88cut: " + line.first + " was not written";
            EXPECT_TRUE(got == start || (got.rfind(start + ": ", 0) == 0 && got.size() > start.size() + 2)) << got;
            rest.erase(0, end + 1);
        }
        EXPECT_TRUE(rest.empty()) << rest;
    }

    // The files of a complete Disk A but those named, each checked whole, and
    // nothing else in the working directory but the named entries.
    void expectOtherFilesWhole(const std::vector<std::string>& notWrittenNames) const
    {
        std::map<std::string, Bytes> expected = diskAFiles();
        for (const std::string& name : notWrittenNames) {
            expected.erase(name);
        }
        for (const auto& [name, bytes] : expected) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(sameBytes(fileLeft(name), bytes));
        }
        std::set<std::string> names;
        for (const auto& [name, bytes] : diskAFiles()) {
            names.insert(name);
        }
        EXPECT_EQ(filesLeft(), names);
    }

    void clearWorkDir() const
    {
        std::filesystem::remove_all(workDir());
        std::filesystem::create_directory(workDir());
    }
};

// ---- Command line ----------------------------------------------------------

TEST_F(CliTest, WrongArgumentCountPrintsUsage)
{
    const std::string valid = image(diskA().build());
    const std::vector<std::vector<std::string>> cases = {{}, {valid, valid}, {valid, "x", "y"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.size());
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.out.empty());
        if (launched()) {
            // Under an emulator the name is whatever path it hands the program
            // (wine: the full Windows path), but it ends in the program's file
            // name, and the line is still one line with a bare LF.
            const std::string err(result.err.begin(), result.err.end());
            const std::string end = program.filename().string() + " [d88file]\n";
            EXPECT_EQ(err.rfind("Usage: ", 0), 0U) << err;
            EXPECT_TRUE(err.size() >= end.size() && err.compare(err.size() - end.size(), end.size(), end) == 0)
                << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
            EXPECT_EQ(err.find('\r'), std::string::npos) << err;
        } else {
            EXPECT_TRUE(sameBytes(result.err, text("Usage: " + program.string() + " [d88file]\n")));
        }
        EXPECT_TRUE(filesLeft().empty());
    }
}

TEST_F(CliTest, UsageNamesTheProgramAsInvoked)
{
    if (launched()) {
        GTEST_SKIP() << "an emulator chooses the name the program sees";
    }
    const ProcessResult named = runProcess(program, {"any name"}, workDir(), std::nullopt);
    EXPECT_EQ(named.exitStatus, 1);
    EXPECT_TRUE(sameBytes(named.err, text("Usage: any name [d88file]\n")));

    // With no argument vector at all (Linux then hands the program an empty
    // name), the tool names itself.
    const ProcessResult bare = runProcess(program, {}, workDir(), std::nullopt);
    EXPECT_EQ(bare.exitStatus, 1);
    EXPECT_TRUE(bare.out.empty());
    EXPECT_TRUE(sameBytes(bare.err, text("Usage: d88cut [d88file]\n")));
}

TEST_F(CliTest, ImageThatCannotBeOpenedIsReported)
{
    std::filesystem::create_directory(imageDir() / "folder.d88");
    const std::vector<std::string> paths = {(imageDir() / "missing.d88").string(),
                                            (imageDir() / "folder.d88").string()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const ProcessResult result = run({path});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.out.empty());
        EXPECT_TRUE(sameBytes(result.err, openFailureText));
        EXPECT_TRUE(filesLeft().empty());
    }
}

TEST_F(CliTest, PathWithSpacesAndJapaneseOpens)
{
    // UTF-8 names, as Linux and a Windows process with the UTF-8 code page
    // both take them: "日本語 フォルダ/ディスク イメージ.d88".
    const std::filesystem::path folder = imageDir() / u8"\u65E5\u672C\u8A9E \u30D5\u30A9\u30EB\u30C0";
    const std::string name = u8"\u30C7\u30A3\u30B9\u30AF \u30A4\u30E1\u30FC\u30B8.d88";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / name).string();
    writeFile(path, diskA().build());

    const ProcessResult result = run({path});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
    EXPECT_TRUE(result.err.empty());
    expectFiles(diskAFiles());
}

// ---- Recognising disks -----------------------------------------------------

TEST_F(CliTest, BootByteDecidesWhatIsReported)
{
    struct Case {
        std::uint8_t bootByte;
        Bytes out;
    };
    const Case cases[] = {
        {0x7F, diskBLine}, {0x00, {}}, {0x7E, {}}, {0x80, {}}, {0xF2, {}}, {0xF4, {}}, {0xFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bootByte));
        // The tracks of Disk A are there too: only the boot byte counts.
        DiskBuilder disk = diskA();
        disk.removeSector(0, 1).bootSector(c.bootByte);
        const ProcessResult result = runOn(disk.build());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, c.out));
        EXPECT_TRUE(result.err.empty());
        EXPECT_TRUE(filesLeft().empty());
    }
}

TEST_F(CliTest, ImageWithoutDisksPrintsNothing)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{687}}) {
        SCOPED_TRACE(size);
        const ProcessResult result = runOn(Bytes(size, 0x7F));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(result.out.empty());
        EXPECT_TRUE(result.err.empty());
    }
}

TEST_F(CliTest, DisksAreReportedInImageOrder)
{
    const Bytes imageBytes = concat({DiskBuilder().bootSector(0x7F).build(), DiskBuilder().bootSector(0x00).build(),
                                     diskA().build()});
    const ProcessResult result = runOn(imageBytes);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.out, concat({diskBLine, diskALine, allSixCut})));
    EXPECT_TRUE(result.err.empty());
    expectFiles(diskAFiles());
}

TEST_F(CliTest, DiskWithoutReadableBootSectorIsPassedOver)
{
    // Each follows a Disk B, whose boot byte 0x7F is still in the buffer.
    SectorPlan sizeCodeZero;
    sizeCodeZero.n = 0;
    sizeCodeZero.data = Bytes(128, 0x7F);
    SectorPlan empty;
    empty.data = {};
    SectorPlan countZero;
    countZero.data = Bytes(256, 0x7F);
    countZero.sectorCount = 0;
    struct Case {
        const char* name;
        DiskBuilder disk;
    };
    const Case cases[] = {
        {"no track 0", DiskBuilder().sectors(1, 1, 16)},
        {"boot sector of size code 0", DiskBuilder().sector(0, sizeCodeZero)},
        {"boot sector with no data", DiskBuilder().sector(0, empty)},
        {"sector count 0", DiskBuilder().sector(0, countZero)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = runOn(concat({DiskBuilder().bootSector(0x7F).build(), c.disk.build()}));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, diskBLine));
    }
}

TEST_F(CliTest, OnlyTheFirst64DisksAreVisited)
{
    std::vector<Bytes> disks(64, DiskBuilder().bootSector(0x7F).build());
    disks.push_back(diskA().build());
    const ProcessResult result = runOn(concat(disks));
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<Bytes> lines(64, diskBLine);
    EXPECT_TRUE(sameBytes(result.out, concat(lines)));
    EXPECT_TRUE(filesLeft().empty());
}

// ---- Cutting ---------------------------------------------------------------

TEST_F(CliTest, DiskAYieldsItsSixFiles)
{
    const Bytes imageBytes = diskA().build();
    const std::string path = image(imageBytes);
    const ProcessResult result = run({path});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
    EXPECT_TRUE(result.err.empty());
    expectFiles(diskAFiles());
    EXPECT_EQ(fileLeft("DRIVER").size(), 2560U);
    EXPECT_EQ(fileLeft("MUS00").size(), 4608U);
    EXPECT_EQ(fileLeft("MUS04").size(), 2304U);
    // The image is only read.
    EXPECT_TRUE(sameBytes(readFile(path), imageBytes));
}

TEST_F(CliTest, CutWhoseFirstSectorIsMissingLeavesItsFileAlone)
{
    const Bytes older = text("an older MUS02");
    writeFile(workDir() / "MUS02", older);
    DiskBuilder disk = diskA();
    disk.removeSector(31, 4);
    const ProcessResult result = runOn(disk.build());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.out, concat({diskALine, cutting("DRIVER"), cutting("MUS00"), cutting("MUS01"),
                                              cutting("MUS03"), cutting("MUS04")})));
    std::map<std::string, Bytes> expected = diskAFiles();
    expected["MUS02"] = older;
    expectFiles(expected);
}

TEST_F(CliTest, FirstSectorWithAnotherSizeCodeIsNotFound)
{
    DiskBuilder disk = diskA();
    SectorPlan other;
    other.c = 14;
    other.r = 7;
    other.n = 2;
    other.data = sectorPattern(28, 7);
    disk.removeSector(28, 7).sector(28, other);
    const ProcessResult result = runOn(disk.build());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.err.empty());
    EXPECT_TRUE(sameBytes(result.out, concat({diskALine, cutting("MUS00"), cutting("MUS01"), cutting("MUS02"),
                                              cutting("MUS03"), cutting("MUS04")})));
    std::map<std::string, Bytes> expected = diskAFiles();
    expected.erase("DRIVER");
    expectFiles(expected);
}

TEST_F(CliTest, RunThatEndsEarlyIsPaddedWithZeros)
{
    struct Case {
        const char* name;
        int track;
        std::vector<int> missing;
        std::string file;
        Bytes expectedStart;
        std::size_t length;
    };
    const Case cases[] = {
        // MUS01 reads track 30 R 13 to 16 and then stops at track 31 R 1;
        // what MUS00 left in the buffer must not show.
        {"sector missing inside the run", 31, {1}, "MUS01", runPattern(30, 13, 4), 1792},
        {"track of 14 sectors", 29, {15, 16}, "MUS00", runPattern(29, 11, 4), 4608},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk = diskA();
        for (int r : c.missing) {
            disk.removeSector(c.track, r);
        }
        const ProcessResult result = runOn(disk.build());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        Bytes expected = c.expectedStart;
        expected.resize(c.length, 0x00);
        EXPECT_TRUE(sameBytes(fileLeft(c.file), expected));
        clearWorkDir();
    }
}

TEST_F(CliTest, OutputThatCannotBeCreatedIsReported)
{
    // Directories stand in the way of these names. Each is still announced,
    // then reported on standard error in cutting order, and the other files
    // are cut as usual.
    const std::vector<std::vector<std::string>> cases = {{"DRIVER"}, {"MUS00", "MUS04"}};
    for (const std::vector<std::string>& names : cases) {
        SCOPED_TRACE(names.front());
        std::vector<std::pair<std::string, std::string>> lines;
        for (const std::string& name : names) {
            std::filesystem::create_directory(workDir() / name);
            lines.emplace_back(name, "Is a directory");
        }
        const ProcessResult result = runOn(diskA().build());
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        expectNotWritten(result.err, lines);
        for (const std::string& name : names) {
            EXPECT_TRUE(std::filesystem::is_directory(workDir() / name)) << name;
            EXPECT_TRUE(std::filesystem::is_empty(workDir() / name)) << name;
        }
        expectOtherFilesWhole(names);
        clearWorkDir();
    }
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsReported)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a link to /dev/full is a Linux device, not a Windows one";
    }
    // A link to a device that takes no byte. DRIVER's 2,560 bytes fit the
    // output stream's buffer, so its close fails; MUS00's 4,608 do not, so
    // its write fails.
    for (const std::string name : {"DRIVER", "MUS00"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_symlink("/dev/full", workDir() / name);
        const ProcessResult result = runOn(diskA().build());
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        expectNotWritten(result.err, {{name, "No space left on device"}});
        EXPECT_TRUE(std::filesystem::is_symlink(workDir() / name));
        EXPECT_EQ(std::filesystem::read_symlink(workDir() / name), "/dev/full");
        expectOtherFilesWhole({name});
        clearWorkDir();
    }
}

TEST_F(CliTest, ConsoleThatCannotBeWrittenFailsTheRun)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "/dev/full is a Linux device, not a Windows one";
    }
    struct Case {
        const char* name;
        Bytes image;
        int exitStatus;
        std::vector<std::pair<std::string, std::string>> lines;
        std::map<std::string, Bytes> files;
    };
    const std::vector<std::pair<std::string, std::string>> consoleFull = {
        {"standard output", "No space left on device"}};
    const Case cases[] = {
        {"Disk A: its files are still cut", diskA().build(), 1, consoleFull, diskAFiles()},
        {"Disk B: one line that goes nowhere", DiskBuilder().bootSector(0x7F).build(), 1, consoleFull, {}},
        {"no disk: nothing to print, nothing lost", {}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = run({image(c.image)}, "/dev/full");
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        expectNotWritten(result.err, c.lines);
        expectFiles(c.files);
        clearWorkDir();
    }
}

TEST_F(CliTest, ExistingFilesAreReplacedWhole)
{
    for (const auto& [name, bytes] : diskAFiles()) {
        writeFile(workDir() / name, Bytes(10000, 0xEE));
    }
    const ProcessResult result = runOn(diskA().build());
    EXPECT_EQ(result.exitStatus, 0);
    expectFiles(diskAFiles());
}

// ---- What a failed cut leaves ----------------------------------------------

// A nearly full disk: each file that does not fit is reported and leaves
// the older file of its name as it stood (or none), and no temporary.
// The Windows C runtime's close reports success though its flush failed;
// the run must fail all the same.
TEST_F(CliTest, FullDiskLeavesEveryOlderFileAsItStood)
{
    struct Case {
        const char* name;
        std::size_t pages;
        std::map<std::string, Bytes> older;
        std::vector<std::string> notWrittenNames;
    };
    std::map<std::string, Bytes> smallOlder;
    for (const auto& [name, bytes] : diskAFiles()) {
        smallOlder[name] = text("an older " + name);
    }
    std::map<std::string, Bytes> largerMus00 = smallOlder;
    largerMus00["MUS00"] = Bytes(4608, 0xEE);
    const Case cases[] = {
        // DRIVER's 2,560 bytes take the one page; nothing else fits.
        {"room for 4 KiB, no older files", 1, {}, {"MUS00", "MUS01", "MUS02", "MUS03", "MUS04"}},
        // Each older file takes the page that its own replacement needs.
        {"full, with six older files", 6, smallOlder, {"DRIVER", "MUS00", "MUS01", "MUS02", "MUS03", "MUS04"}},
        // One page free: every file of one page fits in turn, but MUS00's two
        // do not, though its older file would make room for them.
        {"one page free, with an older MUS00 of two", 8, largerMus00, {"MUS00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmallFileSystem disk(workDir(), c.pages);
        if (!disk.mounted()) {
            GTEST_SKIP() << disk.whyNot();
        }
        for (const auto& [name, bytes] : c.older) {
            writeFile(workDir() / name, bytes);
        }
        const ProcessResult result = runOn(diskA().build());
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        std::vector<std::pair<std::string, std::string>> lines;
        std::map<std::string, Bytes> expected = diskAFiles();
        for (const std::string& name : c.notWrittenNames) {
            lines.emplace_back(name, "No space left on device");
            expected.erase(name);
            if (c.older.count(name) != 0) {
                expected[name] = c.older.at(name);
            }
        }
        expectNotWritten(result.err, lines);
        expectFiles(expected);
        // Unmounted here, the small file system takes its files with it.
    }
}

// A FIFO is written in place, never replaced, and its open does not wait
// for a reader: with none it is reported, and the other files are cut.
TEST_F(CliTest, FifoWithoutReaderIsReportedAtOnce)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "wine opens a FIFO for reading as well as writing, so it never lacks a reader";
    }
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    struct Case {
        const char* name;
        std::filesystem::path fifo;
        bool linked;
    };
    const Case cases[] = {
        {"a FIFO named DRIVER", workDir() / "DRIVER", false},
        {"DRIVER a link to a FIFO elsewhere", elsewhere / "fifo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mkfifo(c.fifo.c_str(), 0644), 0);
        if (c.linked) {
            std::filesystem::create_symlink(c.fifo, workDir() / "DRIVER");
        }
        ProcessOptions options;
        options.timeout = std::chrono::seconds(20);
        const ProcessResult result = run({image(diskA().build())}, options);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        expectNotWritten(result.err, {{"DRIVER", "No such device or address"}});
        EXPECT_TRUE(std::filesystem::is_fifo(c.fifo));
        EXPECT_EQ(std::filesystem::is_symlink(workDir() / "DRIVER"), c.linked);
        expectOtherFilesWhole({"DRIVER"});
        clearWorkDir();
        std::filesystem::remove(c.fifo);
    }
}

// A FIFO with a slow reader still gets the whole file: the open that does
// not wait leaves the descriptor blocking again, so a write that meets the
// pipe full waits for the reader instead of failing. The pipe is made one
// page small and read only once d88cut has filled it, so that MUS00's 4,608
// bytes meet it full.
TEST_F(CliTest, FifoWithSlowReaderGetsTheWholeFile)
{
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    struct Case {
        const char* name;
        std::filesystem::path fifo;
        bool linked;
    };
    const Case cases[] = {
        {"a FIFO named MUS00", workDir() / "MUS00", false},
        {"MUS00 a link to a FIFO elsewhere", elsewhere / "fifo", true},
    };
    const Bytes mus00 = diskAFiles()["MUS00"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mkfifo(c.fifo.c_str(), 0644), 0);
        if (c.linked) {
            std::filesystem::create_symlink(c.fifo, workDir() / "MUS00");
        }
        // Opened first, without waiting for a writer, so that d88cut finds
        // its reader there.
        const int reader = ::open(c.fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const int pipeSize = ::fcntl(reader, F_SETPIPE_SZ, 4096);
        if (pipeSize < 0 || static_cast<std::size_t>(pipeSize) >= mus00.size()) {
            ::close(reader);
            GTEST_SKIP() << "the pipe cannot be made smaller than MUS00";
        }
        Bytes got;
        ProcessOptions options;
        options.timeout = std::chrono::seconds(60);
        options.whileRunning = [&](const std::filesystem::path&) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            int queued = 0;
            while (::ioctl(reader, FIONREAD, &queued) == 0 && queued < pipeSize &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Read to the end of the file: a read that would wait waits in
            // poll instead.
            pollfd ready{reader, POLLIN, 0};
            std::uint8_t block[1024];
            for (ssize_t n = ::read(reader, block, sizeof block); n != 0; n = ::read(reader, block, sizeof block)) {
                if (n > 0) {
                    got.insert(got.end(), block, block + n);
                    continue;
                }
                if (errno != EAGAIN && errno != EINTR) {
                    break;
                }
                ready.revents = 0;
                (void)::poll(&ready, 1, 1000);
            }
        };
        const ProcessResult result = run({image(diskA().build())}, options);
        ::close(reader);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        EXPECT_TRUE(result.err.empty());
        EXPECT_TRUE(sameBytes(got, mus00));
        EXPECT_TRUE(std::filesystem::is_fifo(c.fifo));
        EXPECT_EQ(std::filesystem::is_symlink(workDir() / "MUS00"), c.linked);
        expectOtherFilesWhole({"MUS00"});
        clearWorkDir();
        std::filesystem::remove(c.fifo);
    }
}

// A link to a regular file is written through: its target is replaced
// whole, from a temporary beside it, and the link stays as it was.
TEST_F(CliTest, LinkToRegularFileReplacesItsTarget)
{
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    const std::filesystem::path target = elsewhere / "driver.bin";
    struct Case {
        const char* name;
        std::filesystem::path linkText;
        std::filesystem::path via;
    };
    const Case cases[] = {
        {"an absolute link", target, {}},
        {"a relative link", "../elsewhere/driver.bin", {}},
        {"a link to a link", elsewhere / "via", elsewhere / "via"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target, text("an older DRIVER elsewhere"));
        if (!c.via.empty()) {
            std::filesystem::create_symlink(target, c.via);
        }
        std::filesystem::create_symlink(c.linkText, workDir() / "DRIVER");
        const ProcessResult result = runOn(diskA().build());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        EXPECT_TRUE(result.err.empty());
        ASSERT_TRUE(std::filesystem::is_symlink(workDir() / "DRIVER"));
        EXPECT_EQ(std::filesystem::read_symlink(workDir() / "DRIVER"), c.linkText);
        EXPECT_FALSE(std::filesystem::is_symlink(target));
        EXPECT_TRUE(sameBytes(readFile(target), diskAFiles()["DRIVER"]));
        EXPECT_EQ(readFile(target).size(), 2560U);
        std::set<std::string> there = {"driver.bin"};
        if (!c.via.empty()) {
            there.insert("via");
            EXPECT_TRUE(std::filesystem::is_symlink(c.via));
        }
        EXPECT_EQ(namesIn(elsewhere), there);
        expectFiles(diskAFiles());
        clearWorkDir();
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directory(elsewhere);
    }
}

// A file that takes writing but cannot be replaced (a file mounted over
// it): the move fails, is reported, and takes its temporary with it.
TEST_F(CliTest, FileThatCannotBeReplacedStaysAsItStood)
{
    const Bytes older = text("an older DRIVER");
    const std::filesystem::path mounted = dir.path() / "mounted";
    writeFile(mounted, older);
    writeFile(workDir() / "DRIVER", text("under the mount"));
    const FileOverFile mount(mounted, workDir() / "DRIVER");
    if (!mount.mounted()) {
        GTEST_SKIP() << mount.whyNot();
    }
    const ProcessResult result = runOn(diskA().build());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
    expectNotWritten(result.err, {{"DRIVER", "Device or resource busy"}});
    EXPECT_TRUE(sameBytes(fileLeft("DRIVER"), older));
    expectOtherFilesWhole({"DRIVER"});
}

// A run that was killed may leave its temporary: the next run makes it
// afresh and leaves none. Whatever stands at the temporary's name is never
// written through: a link there goes, and what it leads to stays as it was
// (or absent).
TEST_F(CliTest, TemporaryOfAKilledRunIsMadeAfresh)
{
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    const Bytes older = text("an older file");
    struct Case {
        const char* name;
        // What stands at .DRIVER.d88cut-partial: a file of these bytes, or
        // a link of this text.
        std::optional<Bytes> file;
        std::filesystem::path linkText;
        // A file the link leads to, with older in it, or none.
        std::filesystem::path linkedFile;
    };
    const Case cases[] = {
        {"a file", Bytes(9000, 0xEE), {}, {}},
        {"a link to a file elsewhere", std::nullopt, elsewhere / "victim", elsewhere / "victim"},
        {"a link to no file", std::nullopt, elsewhere / "absent", {}},
        {"a link to the older DRIVER", std::nullopt, "DRIVER", workDir() / "DRIVER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows deletes a link, not what it leads to; wine deletes the
        // file a Linux link leads to and keeps the link, so the links are
        // tried on Linux only.
        if (!c.file && windowsBuild()) {
            continue;
        }
        std::filesystem::create_directory(elsewhere);
        const std::filesystem::path partial = workDir() / ".DRIVER.d88cut-partial";
        if (c.file) {
            writeFile(partial, *c.file);
        } else {
            std::filesystem::create_symlink(c.linkText, partial);
        }
        if (!c.linkedFile.empty()) {
            writeFile(c.linkedFile, older);
        }
        const ProcessResult result = runOn(diskA().build());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        EXPECT_TRUE(result.err.empty());
        expectFiles(diskAFiles());
        EXPECT_FALSE(std::filesystem::is_symlink(workDir() / "DRIVER"));
        if (c.linkedFile.empty()) {
            EXPECT_TRUE(namesIn(elsewhere).empty());
        } else if (c.linkedFile.parent_path() == elsewhere) {
            EXPECT_EQ(namesIn(elsewhere), std::set<std::string>{c.linkedFile.filename().string()});
            EXPECT_TRUE(sameBytes(readFile(c.linkedFile), older));
        }
        clearWorkDir();
        std::filesystem::remove_all(elsewhere);
    }
}

// File modes stay in charge: an older file that does not take writing
// stays and is reported as before, its replacement keeps an older file's
// mode, and a folder that takes no new file still has its files written.
TEST_F(CliTest, FileModesDecideAsBefore)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "file modes are POSIX's; the Windows build is not tried on them";
    }
    struct Case {
        const char* name;
        std::filesystem::perms olderMode;
        std::filesystem::perms folderMode;
        bool written;
    };
    using std::filesystem::perms;
    const perms all = perms::owner_all | perms::group_all | perms::others_all;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    const perms readWrite = readOnly | perms::owner_write | perms::group_write | perms::others_write;
    const perms readExec = readOnly | perms::owner_exec | perms::group_exec | perms::others_exec;
    const Case cases[] = {
        {"an older file that does not take writing", readOnly, all, false},
        {"an older file of its own mode", readWrite | perms::owner_exec, all, true},
        {"a folder that takes no new file", readWrite, readExec, true},
    };
    // Root writes whatever the modes say, so run as root, the program runs
    // as an unprivileged user.
    const std::string path = image(diskA().build());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes older = text("an older DRIVER");
        writeFile(workDir() / "DRIVER", older);
        std::filesystem::permissions(workDir() / "DRIVER", c.olderMode);
        std::filesystem::permissions(workDir(), c.folderMode);
        const ProcessResult result = runUnprivileged({path});
        std::filesystem::permissions(workDir(), all);
        EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut})));
        EXPECT_EQ(std::filesystem::status(workDir() / "DRIVER").permissions(), c.olderMode);
        EXPECT_TRUE(sameBytes(fileLeft("DRIVER"), c.written ? diskAFiles()["DRIVER"] : older));
        std::vector<std::pair<std::string, std::string>> lines;
        std::vector<std::string> names;
        if (!c.written) {
            lines.emplace_back("DRIVER", "Permission denied");
            names.emplace_back("DRIVER");
        }
        if (c.folderMode != all) {
            // The new files cannot be made there at all.
            const std::vector<std::pair<std::string, std::string>> newFiles = {{"MUS00", "Permission denied"},
                                                                               {"MUS01", "Permission denied"},
                                                                               {"MUS02", "Permission denied"},
                                                                               {"MUS03", "Permission denied"},
                                                                               {"MUS04", "Permission denied"}};
            lines.insert(lines.end(), newFiles.begin(), newFiles.end());
        } else {
            expectOtherFilesWhole(names);
        }
        EXPECT_EQ(result.exitStatus, lines.empty() ? 0 : 1);
        expectNotWritten(result.err, lines);
        clearWorkDir();
    }
}

TEST_F(CliTest, EveryDiskAIsCutInTurn)
{
    // The second Disk A has other contents and lacks MUS02's first sector:
    // its files replace the first disk's, except MUS02.
    DiskBuilder second = diskA('S');
    second.removeSector(31, 4);
    const ProcessResult result = runOn(concat({diskA().build(), second.build()}));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.out, concat({diskALine, allSixCut, diskALine, cutting("DRIVER"), cutting("MUS00"),
                                              cutting("MUS01"), cutting("MUS03"), cutting("MUS04")})));
    std::map<std::string, Bytes> expected = diskAFiles('S');
    expected["MUS02"] = diskAFiles()["MUS02"];
    expectFiles(expected);
}

// An image that comes through a pipe or a FIFO (unzip -p set.zip game.d88 |
// d88cut /dev/stdin) is cut as the same bytes in a file are: a Disk A, its
// six files and a Disk B; and an empty pipe as an empty file.
TEST_F(CliTest, ImageThroughAPipeOrFifoIsCutAsFromAFile)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "/dev/stdin and FIFOs are POSIX paths";
    }
    const Bytes bytes = concat({diskA().build(), DiskBuilder().bootSector(0x7F).build()});
    const Bytes expectedOut = concat({diskALine, allSixCut, diskBLine});
    struct Case {
        const char* name;
        Bytes input;
        bool fifo;
        Bytes out;
    };
    const Case cases[] = {
        {"a pipe on standard input", bytes, false, expectedOut},
        {"a FIFO whose writer comes later", bytes, true, expectedOut},
        {"an empty pipe", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessOptions options;
        ProcessResult result;
        if (c.fifo) {
            const std::filesystem::path fifo = dir.path() / "game.d88";
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            // The writer comes once d88cut has long been waiting.
            std::thread writer = writeFifoLater(fifo, c.input);
            options.timeout = std::chrono::seconds(60);
            result = run({fifo.string()}, options);
            writer.join();
            std::filesystem::remove(fifo);
        } else {
            options.input = c.input;
            result = run({"/dev/stdin"}, options);
        }
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, c.out));
        EXPECT_TRUE(sameBytes(result.err, {}));
        if (c.out.empty()) {
            EXPECT_TRUE(filesLeft().empty());
        } else {
            expectFiles(diskAFiles());
        }
        clearWorkDir();
    }
}

}  // namespace

namespace {

// ---- Both streams in one file ------------------------------------------------

// With standard output and standard error in one file (d88cut img > log
// 2>&1), the line for a file that was not written follows its cutting line.
TEST_F(CliTest, NotWrittenLineFollowsItsCuttingLineInOneFile)
{
    std::filesystem::create_directory(workDir() / "MUS01");
    ProcessOptions options;
    options.errorsWithOutput = true;
    const ProcessResult result = run({image(diskA().build())}, options);
    EXPECT_EQ(result.exitStatus, 1);
    const Bytes before = concat({diskALine, cutting("DRIVER"), cutting("MUS00"), cutting("MUS01")});
    const Bytes after = concat({cutting("MUS02"), cutting("MUS03"), cutting("MUS04")});
    ASSERT_GT(result.out.size(), before.size() + after.size()) << hexDump(result.out);
    EXPECT_TRUE(sameBytes(Bytes(result.out.begin(), result.out.begin() + static_cast<std::ptrdiff_t>(before.size())),
                          before));
    EXPECT_TRUE(sameBytes(Bytes(result.out.end() - static_cast<std::ptrdiff_t>(after.size()), result.out.end()),
                          after));
    const Bytes middle(result.out.begin() + static_cast<std::ptrdiff_t>(before.size()),
                       result.out.end() - static_cast<std::ptrdiff_t>(after.size()));
    expectNotWritten(middle, {{"MUS01", "Is a directory"}});
}

// A console that takes each line as it comes (line-buffered, so that every
// write fails when it is made and the last flush has nothing left to
// write) still fails the run.
TEST_F(CliTest, ConsoleThatFailsLineByLineFailsTheRun)
{
    if (launched()) {
        GTEST_SKIP() << "stdbuf sets the buffering of a program it starts itself, not one under a launcher";
    }
    if (!std::filesystem::exists("/usr/bin/stdbuf")) {
        GTEST_SKIP() << "no /usr/bin/stdbuf here";
    }
    ProcessOptions options;
    options.outputTo = "/dev/full";
    const std::string path = image(DiskBuilder().bootSector(0x7F).build());
    const ProcessResult result =
        runProcess(program, {program.string(), path}, workDir(), std::string("/usr/bin/stdbuf -oL"), options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(sameBytes(result.err, text("d88cut: standard output was not written\n")));
}

}  // namespace
