// Whether a disk converts to a plain sector image, and what it would lose.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "d88/MemorySource.h"
#include "info/facts/ConversionVerdict.h"
#include "info/facts/FactsReader.h"
#include "info/facts/ImageFacts.h"
#include "tests/support/ImageBuilder.h"

namespace {

// Tracks 0 to 3, each of sectors 1 to 16 of 256 bytes: plain.
DiskBuilder plainDisk()
{
    DiskBuilder disk;
    for (int track = 0; track < 4; ++track) {
        disk.sectors(track, 1, 16);
    }
    return disk;
}

// Reads the image through the same reader the verdict's input comes from, so the judge sees facts
// drawn from real image bytes rather than filled in by hand. The image must hold exactly one disk.
DiskFacts listedFacts(const Bytes& image)
{
    MemorySource bytes(image.data(), static_cast<std::int64_t>(image.size()));
    FactsWanted wanted;
    // judgeConversion gives no verdict for a disk whose facts are not listed, so every caller here
    // depends on this flag.
    wanted.listing = true;
    ImageFacts facts = FactsReader().read(bytes, ImagePlace{}, wanted);
    // An ASSERT would not compile in a function that returns a value, so a wrong count is recorded
    // and the run goes on; the return below must therefore cope with an empty list.
    EXPECT_EQ(facts.disks.size(), 1U);
    return facts.disks.empty() ? DiskFacts{} : facts.disks[0];
}

// The losses in the order the verdict names them, one letter each.
std::vector<bool> lossesOf(const ConversionVerdict& verdict)
{
    // The order must match the Loss enum in the test below, which indexes this vector by position:
    // crc is 3, so crcErrors stands fourth.
    return {verdict.fmSectors,     verdict.mixedSizes,   verdict.unevenTracks,
            verdict.crcErrors,     verdict.otherErrors,  verdict.deletedMarks,
            verdict.duplicateIds,  verdict.missingTracks, verdict.sectorsPastEnd,
            verdict.countDisagrees};
}

TEST(ConversionVerdict, NamesEachLossOfAPlainSectorImage)
{
    // lossCount comes last so that it equals the number of losses, 10, and sizes the expected
    // vector. A new loss goes before it, and at the same place in lossesOf.
    enum Loss { fm, mixed, uneven, crc, other, deleted, duplicate, missing, pastEnd, count, lossCount };
    struct Case {
        const char* name;
        std::function<void(DiskBuilder&)> plant;
        // Every loss the change brings about, side effects included: a sector grown from 256 to
        // 300 bytes runs past its track's end and also makes the sizes mixed.
        std::vector<Loss> losses;
    };
    // Each change starts from tracks 0 to 3 with sectors 1 to 16. Adding track 5, for example,
    // leaves track 4 as the gap, and giving sector 2 the number 1 makes that ID occur twice.
    const Case cases[] = {
        {"plain", [](DiskBuilder&) {}, {}},
        {"one FM sector",
         [](DiskBuilder& disk) { disk.changeSector(2, 5, [](SectorPlan& s) { s.density = 0x40; }); },
         {fm}},
        {"one sector of 128 bytes",
         [](DiskBuilder& disk) { disk.changeSector(1, 3, [](SectorPlan& s) { s.n = 0; s.data.resize(128); }); },
         {mixed}},
        {"a track of 15 sectors", [](DiskBuilder& disk) { disk.removeSector(3, 16); }, {uneven}},
        {"a data CRC error",
         [](DiskBuilder& disk) { disk.changeSector(0, 1, [](SectorPlan& s) { s.status = 0xB0; }); },
         {crc}},
        {"an ID CRC error",
         [](DiskBuilder& disk) { disk.changeSector(0, 1, [](SectorPlan& s) { s.status = 0xA0; }); },
         {crc}},
        {"no data mark recorded",
         [](DiskBuilder& disk) { disk.changeSector(0, 1, [](SectorPlan& s) { s.status = 0xF0; }); },
         {other}},
        {"a deleted-data mark",
         [](DiskBuilder& disk) { disk.changeSector(1, 1, [](SectorPlan& s) { s.deleted = 0x10; }); },
         {deleted}},
        {"a deleted-data status",
         [](DiskBuilder& disk) { disk.changeSector(1, 1, [](SectorPlan& s) { s.status = 0x10; }); },
         {deleted}},
        {"an ID met twice",
         [](DiskBuilder& disk) { disk.changeSector(2, 2, [](SectorPlan& s) { s.r = 1; }); },
         {duplicate}},
        {"a track missing inside the range", [](DiskBuilder& disk) { disk.sectors(5, 1, 16); }, {missing}},
        {"a header that gives 17 sectors in a track of 16",
         [](DiskBuilder& disk) { disk.changeSector(1, 4, [](SectorPlan& s) { s.sectorCount = 17; }); },
         {count}},
        // The headers say 16 sectors, but the track's room ends inside the
        // last one's data.
        {"a sector past its track's end",
         [](DiskBuilder& disk) { disk.changeSector(1, 16, [](SectorPlan& s) { s.dataSize = 300; }); },
         {pastEnd, mixed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk = plainDisk();
        c.plant(disk);
        const std::optional<ConversionVerdict> verdict = judgeConversion(listedFacts(disk.build()));
        ASSERT_TRUE(verdict.has_value());
        std::vector<bool> expected(lossCount, false);
        for (const Loss loss : c.losses) {
            expected[loss] = true;
        }
        // Comparing all ten flags also catches a loss reported that the case does not list.
        EXPECT_EQ(lossesOf(*verdict), expected);
        EXPECT_EQ(verdict->plain(), c.losses.empty());
    }
}

TEST(ConversionVerdict, APlainDiskGivesItsGeometry)
{
    const std::optional<ConversionVerdict> verdict = judgeConversion(listedFacts(plainDisk().build()));
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(verdict->tracks, 4);
    EXPECT_EQ(verdict->sectorsPerTrack, 16);
    EXPECT_EQ(verdict->sectorSize, 256);
}

// Without the listing there is nothing to judge by; a disk without tracks
// is no plain image either.
TEST(ConversionVerdict, NeedsTheListingAndATrack)
{
    DiskFacts unlisted = listedFacts(plainDisk().build());
    // Only the flag changes and the facts already read stay, so the missing verdict comes from the
    // flag alone.
    unlisted.listed = false;
    EXPECT_FALSE(judgeConversion(unlisted).has_value());
    const std::optional<ConversionVerdict> empty = judgeConversion(listedFacts(DiskBuilder().build()));
    // A disk without tracks is still judged: the verdict exists but is not plain, unlike the
    // unlisted disk, which gets none.
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->plain());
    EXPECT_EQ(empty->tracks, 0);
}

}  // namespace
