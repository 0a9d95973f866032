// cutFile's own contract, on d88cut's program-wide image and buffer: the
// bounds of skip and length, which bytes of the run reach the file, and its
// result, also for a file that cannot be written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "rules/Recognition.h"
#include "tests/support/ByteCompare.h"
#include "tests/support/CutExpectations.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InProcess.h"
#include "tool/Cutting.h"
#include "tool/Program.h"

namespace {

constexpr std::int32_t largest = transferBufferSize;

// A disk whose run from track 0 R 1 fills the whole transfer buffer: 80
// tracks of 16 sectors of 256 bytes.
Bytes longRunDisk()
{
    DiskBuilder disk;
    for (int track = 0; track < largest / (16 * 256); ++track) {
        disk.sectors(track, 1, 16);
    }
    return disk.build();
}

TEST(CutFile, KeepsSkipAndLengthWithinTheBuffer)
{
    TempDir dir;
    const std::filesystem::path imagePath = dir.path() / "long.d88";
    const std::filesystem::path work = dir.path() / "work";
    std::filesystem::create_directory(work);
    writeFile(imagePath, longRunDisk());
    ASSERT_TRUE(image.open(imagePath.string().c_str()));
    ASSERT_EQ(recogniseDisk(image, 0, transferBuffer), DiskKind::passedOver);
    const Bytes run = runPattern(0, 1, largest / 256);

    struct Case {
        const char* name;
        std::int32_t skip, length;
        bool cut;
    };
    constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {"skip 0", 0, 256, true},
        {"skip -1", -1, 257, false},
        {"length 0 after a skip", 256, 0, true},
        {"length -1", 257, -1, false},
        {"skip and length fill the buffer", 256, largest - 256, true},
        {"skip and length one byte past the buffer", 256, largest - 255, false},
        {"skip and length past 2^31", intMax, 1, false},
        {"length alone fills the buffer", 0, largest, true},
        {"length alone past the buffer", 0, largest + 1, false},
        {"skip alone fills the buffer", largest, 0, true},
        {"skip alone one byte past the buffer", largest + 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool result = !c.cut;
        const InProcessRun run1 = runInProcess(work, [&] {
            result = cutFile("OUT", 0, 0, 0, 1, 1, c.skip, c.length);
            return 0;
        });
        EXPECT_EQ(result, c.cut);
        EXPECT_TRUE(sameBytes(run1.err, {}));
        if (!c.cut) {
            EXPECT_TRUE(sameBytes(run1.out, {}));
            EXPECT_EQ(namesIn(work), std::set<std::string>{});
            continue;
        }
        EXPECT_TRUE(sameBytes(run1.out, cutting("OUT")));
        // The file holds the length bytes of the run that follow the skipped ones.
        const auto from = run.begin() + c.skip;
        EXPECT_TRUE(sameBytes(readFile(work / "OUT"), Bytes(from, from + c.length)));
        std::filesystem::remove(work / "OUT");
    }
    ASSERT_TRUE(image.open(nullptr));
}

TEST(CutFile, FileNotWrittenWholeIsFalseAndCounted)
{
    TempDir dir;
    const std::filesystem::path imagePath = dir.path() / "long.d88";
    const std::filesystem::path work = dir.path() / "work";
    writeFile(imagePath, longRunDisk());
    ASSERT_TRUE(image.open(imagePath.string().c_str()));
    ASSERT_EQ(recogniseDisk(image, 0, transferBuffer), DiskKind::passedOver);

    enum class Stands { nothing, file, directory, linkToFull, fifo };
    struct Case {
        const char* name;
        Stands stands;
        std::int32_t r, length;
        bool cut;
        Bytes out, err;
    };
    const Bytes announced = cutting("OUT");
    const Bytes full = notWritten("OUT", "No space left on device");
    const Case cases[] = {
        {"a new file", Stands::nothing, 1, 2560, true, announced, {}},
        {"an older file, replaced", Stands::file, 1, 2560, true, announced, {}},
        // Nothing is read, so nothing is announced, opened or counted.
        {"first sector unreadable", Stands::file, 17, 2560, false, {}, {}},
        {"a directory of that name", Stands::directory, 1, 2560, false, announced,
         notWritten("OUT", "Is a directory")},
        // The bytes fit the stream's buffer, so the close fails.
        {"a link to /dev/full, close fails", Stands::linkToFull, 1, 2560, false, announced, full},
        // More than the stream's buffer, so the write itself fails.
        {"a link to /dev/full, write fails", Stands::linkToFull, 1, 4608, false, announced, full},
        // Opened without waiting for a reader, and never replaced.
        {"a FIFO with no reader", Stands::fifo, 1, 2560, false, announced,
         notWritten("OUT", "No such device or address")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory(work);
        const std::filesystem::path out = work / "OUT";
        const Bytes older = text("an older OUT");
        if (c.stands == Stands::file) {
            writeFile(out, older);
        } else if (c.stands == Stands::directory) {
            std::filesystem::create_directory(out);
        } else if (c.stands == Stands::linkToFull) {
            std::filesystem::create_symlink("/dev/full", out);
        } else if (c.stands == Stands::fifo) {
            ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
        }
        const std::int32_t before = unwrittenFiles;
        bool result = !c.cut;
        const InProcessRun run = runInProcess(work, [&] {
            result = cutFile("OUT", 0, 0, 0, c.r, 1, 0, c.length);
            return 0;
        });
        EXPECT_EQ(result, c.cut);
        EXPECT_TRUE(sameBytes(run.out, c.out));
        EXPECT_TRUE(sameBytes(run.err, c.err));
        // Only an announced file that was not written counts against the run.
        EXPECT_EQ(unwrittenFiles - before, c.err.empty() ? 0 : 1);
        if (c.cut) {
            EXPECT_TRUE(sameBytes(readFile(out), runPattern(0, 1, c.length / 256)));
        } else if (c.stands == Stands::file) {
            EXPECT_TRUE(sameBytes(readFile(out), older));
        } else if (c.stands == Stands::fifo) {
            EXPECT_TRUE(std::filesystem::is_fifo(out));
        }
        EXPECT_EQ(namesIn(work), std::set<std::string>{"OUT"});
        std::filesystem::remove_all(work);
    }
    ASSERT_TRUE(image.open(nullptr));
}

TEST(CutFile, EveryRunCountsOnlyItsOwnUnwrittenFiles)
{
    // The program runs more than once in this process: a run after one that
    // could not write DRIVER ends with 0 again.
    TempDir dir;
    const std::filesystem::path imagePath = dir.path() / "image.d88";
    const std::filesystem::path work = dir.path() / "work";
    writeFile(imagePath, diskA().build());
    std::filesystem::create_directory(work);
    std::filesystem::create_directory(work / "DRIVER");
    const InProcessRun blocked = runProgramInProcess(imagePath.string(), work);
    EXPECT_EQ(blocked.exitStatus, 1);
    EXPECT_TRUE(sameBytes(blocked.err, notWritten("DRIVER", "Is a directory")));

    std::filesystem::remove(work / "DRIVER");
    const InProcessRun clear = runProgramInProcess(imagePath.string(), work);
    EXPECT_EQ(clear.exitStatus, 0);
    EXPECT_TRUE(clear.err.empty());
    EXPECT_EQ(namesIn(work).size(), 6U);
}

}  // namespace
