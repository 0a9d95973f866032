// The rules that d88cut and d88info share: the cuts of a Disk A in their
// order and which disk is which.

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
    // The count is asserted, not just expected, because the loop further down reads cuts[0] to
    // cuts[5] and must not look at requests that were not filled in.
    ASSERT_EQ(listDiskACuts(cuts), 6);
    struct Expected {
        const char* name;
        std::int32_t track, c, h, r, length;
    };
    // Size code 1 means 256-byte sectors, so the lengths can be checked against the starts. MUS00
    // is 4608 bytes, 18 sectors: 11 to 16 on track 29, then 1 to 12 on track 30, and MUS01 starts
    // at sector 13 there. MUS01 is 7 sectors, 13 to 16 and then 1 to 3 of track 31, where MUS02
    // starts at 4. A changed start or length therefore has to be matched by the neighbouring row.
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
    // The range 5 to 9 differs from 1 to 16 at both ends, so the two checks below fail if
    // recogniseDisk leaves either end as it was.
    image.setSectorRange(5, 9);
    EXPECT_EQ(recogniseDisk(image, 0, buffer.data()), DiskKind::diskA);
    EXPECT_EQ(image.sectorRangeFirst(), 1);
    EXPECT_EQ(image.sectorRangeLast(), 16);
}

}  // namespace
