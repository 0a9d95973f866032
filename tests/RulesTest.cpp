// The rules that d88cut and d88info share: the cuts of a Disk A in their
// order and which disk is which; and where and why the reader says a read
// stopped.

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

// The reader tells where and why a run or a sector read stopped, from the
// very read whose count it returns.
TEST(ReadOutcome, SaysWhereAndWhyAReadStopped)
{
    using Stop = ReadOutcome::Stop;
    // One read and its outcome: n is the sector size code, length the bytes asked for, and first
    // and last the sector range that tells a run where a track ends. With run false a single
    // sector is read. The fields at, got and wanted are compared for some stops only, so rows with
    // other stops just fill them in.
    struct Case {
        const char* name;
        DiskBuilder disk;
        SectorPosition start;
        std::int32_t n, length, first, last;
        bool run;
        std::int32_t count;
        Stop stop;
        SectorPosition at;
        std::int32_t got, wanted;
    };
    DiskBuilder mus01;
    mus01.sectors(29, 1, 16).sectors(30, 1, 16).sectors(31, 2, 16);
    DiskBuilder shortSector;
    shortSector.sectors(30, 1, 16).changeSectors(30, [](SectorPlan& plan) {
        if (plan.r == 15) {
            plan.data.resize(100);
        }
    });
    DiskBuilder noData;
    noData.sectors(30, 1, 16).changeSectors(30, [](SectorPlan& plan) {
        if (plan.r == 14) {
            plan.data.clear();
        }
    });
    DiskBuilder outside;
    outside.sectors(30, 1, 16).trackOffset(31, 0x7FFFFF00);
    DiskBuilder whole;
    whole.sectors(29, 1, 16).sectors(30, 1, 16);
    // With the range 5 to 10, a run from sector 9 of track 2 takes 9 and 10, goes on at sector 5
    // of track 3 and stops at the missing 6, after 3 * 256 bytes.
    DiskBuilder ranged;
    ranged.sectors(2, 5, 10).sectors(3, 5, 5);
    // A run counts whole sectors only: where sector 15 has 100 bytes, the run from 13 returns 512
    // and reports the 100 as got. A single-sector read returns those 100 bytes as its count. The
    // amount wanted is the smaller of the sector size and what is left, so 256 + 150 bytes asked
    // from sector 14 want 150 of sector 15.
    const Case cases[] = {
        {"a run to a missing first sector of the next track", mus01, {30, 15, 0, 13}, 1, 1792, 1, 16, true, 1024,
         Stop::sectorMissing, {31, 15, 1, 1}, 0, 256},
        {"a run whose first sector is missing", mus01, {31, 15, 1, 1}, 1, 512, 1, 16, true, 0, Stop::sectorMissing,
         {31, 15, 1, 1}, 0, 256},
        {"a run to a short sector", shortSector, {30, 15, 0, 13}, 1, 1024, 1, 16, true, 512, Stop::sectorShort,
         {30, 15, 0, 15}, 100, 256},
        {"a run to a sector found without data", noData, {30, 15, 0, 13}, 1, 512, 1, 16, true, 256,
         Stop::sectorMissing, {30, 15, 0, 14}, 0, 256},
        {"a run to an absent track", whole, {30, 15, 0, 16}, 1, 512, 1, 16, true, 256, Stop::trackAbsent,
         {31, 15, 1, 1}, 0, 256},
        {"a run to a track outside the disk", outside, {30, 15, 0, 16}, 1, 512, 1, 16, true, 256,
         Stop::trackOutsideDisk, {31, 15, 1, 1}, 0, 256},
        {"a run past the track table", whole, {164, 82, 0, 1}, 1, 256, 1, 16, true, 0, Stop::trackOutsideTable,
         {164, 82, 0, 1}, 0, 256},
        {"a last chunk cut to what is left", shortSector, {30, 15, 0, 14}, 1, 256 + 150, 1, 16, true, 256,
         Stop::sectorShort, {30, 15, 0, 15}, 100, 150},
        {"a whole run", whole, {29, 14, 1, 11}, 1, 4608, 1, 16, true, 4608, Stop::none, {29, 14, 1, 11}, 0, 0},
        {"another sector range", ranged, {2, 1, 0, 9}, 1, 4 * 256, 5, 10, true, 3 * 256, Stop::sectorMissing,
         {3, 1, 1, 6}, 0, 256},
        {"a size code out of range", whole, {29, 14, 1, 11}, 24, 256, 1, 16, true, 0, Stop::sizeCode,
         {29, 14, 1, 11}, 0, 0},
        {"a sector with fewer bytes than asked", shortSector, {30, 15, 0, 15}, 1, 256, 1, 16, false, 100,
         Stop::sectorShort, {30, 15, 0, 15}, 100, 256},
        {"a sector read whole", shortSector, {30, 15, 0, 15}, 1, 100, 1, 16, false, 100, Stop::none,
         {30, 15, 0, 15}, 100, 100},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir.path() / "image.d88";
        writeFile(path, c.disk.build());
        D88Image image;
        ASSERT_TRUE(image.open(path.string().c_str()));
        ASSERT_TRUE(image.selectDisk(0));
        // The range is set after the disk is selected and before the read, since it decides which
        // sector follows the last one of a track.
        image.setSectorRange(c.first, c.last);
        Bytes buffer(static_cast<std::size_t>(c.length));
        const SectorPosition& s = c.start;
        const ReadOutcome outcome = c.run ? image.readRunOutcome(s.track, s.c, s.h, s.r, c.n, buffer.data(), c.length)
                                          : image.readSectorOutcome(s.track, s.c, s.h, s.r, c.n, buffer.data(),
                                                                    c.length);
        EXPECT_EQ(outcome.count, c.count);
        EXPECT_EQ(static_cast<int>(outcome.stop), static_cast<int>(c.stop));
        // A read that was not stopped has no place to report, so the position is compared only
        // after a stop.
        if (c.stop != Stop::none) {
            EXPECT_EQ(outcome.at.track, c.at.track);
            EXPECT_EQ(outcome.at.c, c.at.c);
            EXPECT_EQ(outcome.at.h, c.at.h);
            EXPECT_EQ(outcome.at.r, c.at.r);
        }
        // The byte counts are compared only where a sector was looked for and found missing or
        // short; for the other stops the table's numbers are not checked.
        if (c.stop == Stop::sectorMissing || c.stop == Stop::sectorShort) {
            EXPECT_EQ(outcome.got, c.got);
            EXPECT_EQ(outcome.wanted, c.wanted);
        }
        if (c.stop == Stop::trackOutsideDisk) {
            EXPECT_EQ(outcome.trackOffset, 0x7FFFFF00U);
        }
        // The count is the very result of the plain call.
        const std::int32_t plain = c.run ? image.readRun(s.track, s.c, s.h, s.r, c.n, buffer.data(), c.length)
                                         : image.readSector(s.track, s.c, s.h, s.r, c.n, buffer.data(), c.length);
        EXPECT_EQ(plain, c.count);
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
