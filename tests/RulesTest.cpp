// The rules that d88cut and d88info share: the cuts of a Disk A in their
// order, and where a cut's run stops.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "d88/D88Image.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"
#include "tests/support/ImageBuilder.h"

namespace {

TEST(CutTable, ListsDriverThenEveryMusRowInOrder)
{
    CutRequest cuts[maxDiskACuts];
    ASSERT_EQ(listDiskACuts(cuts), 6);
    struct Expected {
        const char* name;
        std::int32_t track, c, h, r, length;
    };
    const Expected expected[] = {
        {"DRIVER", 28, 14, 0, 7, 2560}, {"MUS00", 29, 14, 1, 11, 4608}, {"MUS01", 30, 15, 0, 13, 1792},
        {"MUS02", 31, 15, 1, 4, 1536},  {"MUS03", 31, 15, 1, 10, 768},  {"MUS04", 31, 15, 1, 13, 2304},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(std::string(cuts[i].fileName), expected[i].name);
        EXPECT_EQ(cuts[i].track, expected[i].track);
        EXPECT_EQ(cuts[i].c, expected[i].c);
        EXPECT_EQ(cuts[i].h, expected[i].h);
        EXPECT_EQ(cuts[i].r, expected[i].r);
        EXPECT_EQ(cuts[i].n, 1);
        EXPECT_EQ(cuts[i].skip, 0);
        EXPECT_EQ(cuts[i].length, expected[i].length);
    }
}

CutRequest cutFrom(SectorPosition at, std::int32_t n, std::int32_t length)
{
    return CutRequest{"X", at.track, at.c, at.h, at.r, n, 0, length};
}

TEST(RunStop, NamesTheSectorThatARunStoppedAt)
{
    // A real run: from track 30 R 13 it reads R 13 to 16 and stops at track
    // 31 R 1, which is missing.
    TempDir dir;
    const std::filesystem::path path = dir.path() / "image.d88";
    DiskBuilder disk;
    disk.sectors(29, 1, 16).sectors(30, 1, 16).sectors(31, 2, 16);
    writeFile(path, disk.build());
    D88Image image;
    ASSERT_TRUE(image.open(path.string().c_str()));
    ASSERT_TRUE(image.selectDisk(0));
    Bytes buffer(1792);
    const CutRequest mus01 = cutFrom({30, 15, 0, 13}, 1, 1792);
    const std::int32_t completed = image.readRun(30, 15, 0, 13, 1, buffer.data(), 1792);
    ASSERT_EQ(completed, 1024);
    const SectorPosition stop = runStop(mus01, completed, image.sectorRangeFirst(), image.sectorRangeLast());
    EXPECT_EQ(stop.track, 31);
    EXPECT_EQ(stop.c, 15);
    EXPECT_EQ(stop.h, 1);
    EXPECT_EQ(stop.r, 1);

    struct Case {
        const char* name;
        SectorPosition start;
        std::int32_t n, completed, first, last;
        SectorPosition expected;
    };
    const Case cases[] = {
        {"nothing read", {29, 14, 1, 11}, 1, 0, 1, 16, {29, 14, 1, 11}},
        {"one sector less a byte", {29, 14, 1, 11}, 1, 255, 1, 16, {29, 14, 1, 11}},
        {"to the end of the track", {29, 14, 1, 11}, 1, 6 * 256, 1, 16, {30, 15, 0, 1}},
        {"head 1 to the next cylinder", {29, 14, 1, 11}, 1, 18 * 256, 1, 16, {30, 15, 0, 13}},
        {"128-byte sectors", {0, 0, 0, 1}, 0, 3 * 128, 1, 16, {0, 0, 0, 4}},
        {"the largest size code", {0, 0, 0, 1}, 23, 128 << 23, 1, 16, {0, 0, 0, 2}},
        {"size code out of range", {0, 0, 0, 1}, 24, 4096, 1, 16, {0, 0, 0, 1}},
        {"a negative size code", {0, 0, 0, 1}, -1, 4096, 1, 16, {0, 0, 0, 1}},
        {"another sector range", {2, 1, 0, 9}, 1, 2 * 256, 5, 10, {3, 1, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SectorPosition at = runStop(cutFrom(c.start, c.n, 4608), c.completed, c.first, c.last);
        EXPECT_EQ(at.track, c.expected.track);
        EXPECT_EQ(at.c, c.expected.c);
        EXPECT_EQ(at.h, c.expected.h);
        EXPECT_EQ(at.r, c.expected.r);
    }
}

// Every disk is read with the sector range 1 to 16, whatever range the
// reader was left with.
TEST(Recognition, SetsTheSectorRangeOfEveryDisk)
{
    TempDir dir;
    const std::filesystem::path path = dir.path() / "image.d88";
    writeFile(path, diskA().build());
    D88Image image;
    ASSERT_TRUE(image.open(path.string().c_str()));
    Bytes buffer(256);
    image.setSectorRange(5, 9);
    EXPECT_EQ(recogniseDisk(image, 0, buffer.data()), DiskKind::diskA);
    EXPECT_EQ(image.sectorRangeFirst(), 1);
    EXPECT_EQ(image.sectorRangeLast(), 16);
}

}  // namespace
