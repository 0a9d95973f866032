// The failing file system of the tests (FailingReadMount): what it serves
// and refuses, and that it goes away with the test.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/ByteCompare.h"
#include "tests/support/FailingReadMount.h"
#include "tests/support/ImageBuilder.h"

namespace {

// Bytes that tell every position apart.
Bytes countingBytes(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

// The served file reads as its backing file up to the failing byte, and
// every read that takes that byte or a later one in fails whole with EIO,
// also one that starts before it, each time it is asked: no cache and no
// readahead answer in the server's place.
TEST(FailingReadMount, ReadsReachingTheFailingByteFailWhole)
{
    const TempDir dir;
    const Bytes backing = countingBytes(3 * 4096 + 100);
    writeFile(dir.path() / "backing", backing);
    constexpr std::uint64_t failFrom = 5000;
    const FailingReadMount disk(dir.path() / "backing", failFrom);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.whyNot();
    }
    struct stat status {};
    ASSERT_EQ(stat(disk.file().c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, static_cast<off_t>(backing.size()));
    EXPECT_EQ(namesIn(disk.file().parent_path()), std::set<std::string>{"image.d88"});
    EXPECT_LT(open(disk.file().c_str(), O_WRONLY), 0);

    const int fd = open(disk.file().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct Case {
        const char* name;
        std::size_t offset;
        std::size_t count;
        bool fails;
    };
    const Case cases[] = {
        {"the first page", 0, 4096, false},
        {"up to the byte before the failing one", 4000, 1000, false},
        {"the failing byte as its last", 4000, 1001, true},
        {"from the start past the failing byte", 0, 8192, true},
        {"the first page again, after a failure", 0, 4096, false},
        {"the failing byte alone", 5000, 1, true},
        {"the failing byte alone again", 5000, 1, true},
        {"well after it", 9000, 100, true},
        {"after it, asking past the end", 12000, 1000, true},
        {"the last byte before it", 4999, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes got(c.count, 0);
        errno = 0;
        const ssize_t arrived = pread(fd, got.data(), c.count, static_cast<off_t>(c.offset));
        if (c.fails) {
            EXPECT_EQ(arrived, -1);
            EXPECT_EQ(errno, EIO);
            continue;
        }
        ASSERT_EQ(arrived, static_cast<ssize_t>(c.count));
        const auto from = backing.begin() + static_cast<std::ptrdiff_t>(c.offset);
        EXPECT_TRUE(sameBytes(got, Bytes(from, from + static_cast<std::ptrdiff_t>(c.count))));
    }
    close(fd);
}

// A file system that never fails serves the backing file whole, up to its
// end and no further.
TEST(FailingReadMount, NeverFailingServesTheWholeFile)
{
    const TempDir dir;
    const Bytes backing = countingBytes(10000);
    writeFile(dir.path() / "backing", backing);
    const FailingReadMount disk(dir.path() / "backing", FailingReadMount::neverFails, "other.d88");
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.whyNot();
    }
    EXPECT_EQ(disk.file().filename(), "other.d88");
    EXPECT_TRUE(sameBytes(readFile(disk.file()), backing));
    const int fd = open(disk.file().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Bytes tail(4096, 0);
    EXPECT_EQ(pread(fd, tail.data(), tail.size(), 8000), 2000);
    EXPECT_EQ(pread(fd, tail.data(), tail.size(), 10000), 0);
    close(fd);
}

// Unmounted on destruction: the mount point is an empty folder again.
TEST(FailingReadMount, DestructionUnmounts)
{
    const TempDir dir;
    writeFile(dir.path() / "backing", countingBytes(100));
    std::filesystem::path file;
    {
        const FailingReadMount disk(dir.path() / "backing", 50);
        if (!disk.mounted()) {
            GTEST_SKIP() << disk.whyNot();
        }
        file = disk.file();
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

// A server that cannot start leaves the mount undone, with its own words
// as the reason for the skip.
TEST(FailingReadMount, ServerThatCannotStartGivesTheReason)
{
    const TempDir dir;
    const FailingReadMount disk(dir.path() / "missing", 0);
    EXPECT_FALSE(disk.mounted());
    const std::string& reason = disk.whyNot();
    if (reason.find("libfuse3") != std::string::npos || reason.find("/dev/fuse") != std::string::npos) {
        GTEST_SKIP() << reason;
    }
    EXPECT_NE(reason.find("could not be mounted: "), std::string::npos) << reason;
    EXPECT_NE(reason.find("cannot open " + (dir.path() / "missing").string() + ": No such file or directory"),
              std::string::npos)
        << reason;
}

}  // namespace
