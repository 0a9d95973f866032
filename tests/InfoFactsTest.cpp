// What d88info gathers of an image through the reader, before any report
// formats it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d88/D88Image.h"
#include "d88/MemorySource.h"
#include "info/facts/ImageFacts.h"
#include "tests/support/ImageBuilder.h"

namespace {

ImageFacts factsOf(const Bytes& image, bool listing)
{
    static std::vector<std::uint8_t> buffer(transferBufferSize);
    MemorySource bytes(image.data(), static_cast<std::int64_t>(image.size()));
    D88Image reader;
    EXPECT_TRUE(reader.open(bytes));
    ImagePlace place;
    place.path = "image.d88";
    return gatherImageFacts(reader, buffer.data(), place, {true, listing});
}

TEST(ImageFacts, TellEachDiskAndEachCut)
{
    DiskBuilder broken = diskA();
    broken.removeSector(31, 1).removeSector(31, 4);
    DiskBuilder noBoot;
    noBoot.sectors(1, 1, 16);
    DiskBuilder diskB;
    diskB.bootSector(0x7F).trackTableEntries(160);
    const Bytes image = concat({broken.build(), noBoot.build(), diskB.build()});
    const ImageFacts facts = factsOf(image, false);
    ASSERT_TRUE(facts.size.has_value());
    EXPECT_EQ(*facts.size, image.size());
    ASSERT_EQ(facts.disks.size(), 3U);

    const DiskFacts& a = facts.disks[0];
    EXPECT_EQ(a.kind, DiskKind::diskA);
    EXPECT_EQ(a.bootByte, 0xF3U);
    EXPECT_EQ(a.tableLength, 164);
    EXPECT_EQ(a.firstTrackStart, 0x2B0U);
    ASSERT_EQ(a.presentCount, 6);
    const std::int32_t present[] = {0, 28, 29, 30, 31, 32};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(a.presentTracks[i], present[i]);
    }
    ASSERT_EQ(a.cutCount, 6);
    struct Cut {
        const char* name;
        CutState state;
        std::int32_t count;
        ReadOutcome::Stop stop;
        std::int32_t track, r;
    };
    const Cut cuts[] = {
        {"DRIVER", CutState::complete, 2560, ReadOutcome::Stop::none, 0, 0},
        {"MUS00", CutState::complete, 4608, ReadOutcome::Stop::none, 0, 0},
        {"MUS01", CutState::shortRun, 1024, ReadOutcome::Stop::sectorMissing, 31, 1},
        {"MUS02", CutState::notCut, 0, ReadOutcome::Stop::sectorMissing, 31, 4},
        {"MUS03", CutState::complete, 768, ReadOutcome::Stop::none, 0, 0},
        {"MUS04", CutState::complete, 2304, ReadOutcome::Stop::none, 0, 0},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cuts[i].name);
        const CutFacts& cut = a.cuts[i];
        EXPECT_STREQ(cut.cut.fileName, cuts[i].name);
        EXPECT_EQ(cut.state, cuts[i].state);
        EXPECT_EQ(cut.run.count, cuts[i].count);
        EXPECT_EQ(cut.run.stop, cuts[i].stop);
        if (cuts[i].stop != ReadOutcome::Stop::none) {
            EXPECT_EQ(cut.run.at.track, cuts[i].track);
            EXPECT_EQ(cut.run.at.r, cuts[i].r);
            EXPECT_EQ(cut.run.wanted, 256);
        }
    }

    const DiskFacts& none = facts.disks[1];
    EXPECT_EQ(none.kind, DiskKind::noBootSector);
    EXPECT_EQ(none.boot.stop, ReadOutcome::Stop::trackAbsent);
    EXPECT_EQ(none.boot.at.track, 0);
    EXPECT_EQ(none.cutCount, 0);
    EXPECT_EQ(none.offset, static_cast<std::uint32_t>(broken.build().size()));

    const DiskFacts& b = facts.disks[2];
    EXPECT_EQ(b.kind, DiskKind::diskB);
    EXPECT_EQ(b.bootByte, 0x7FU);
    EXPECT_EQ(b.tableLength, 160);
    EXPECT_EQ(b.firstTrackStart, 0x2A0U);
    // Without the listing, no track's sectors are gathered.
    EXPECT_TRUE(b.tracks.empty());
}

TEST(ImageFacts, ListEveryPresentTrackWhenAsked)
{
    DiskBuilder disk;
    disk.bootSector(0x00).sectors(2, 1, 3).trackOffset(5, 0x7FFFFF00);
    const ImageFacts facts = factsOf(disk.build(), true);
    ASSERT_EQ(facts.disks.size(), 1U);
    const DiskFacts& d = facts.disks[0];
    EXPECT_EQ(d.kind, DiskKind::passedOver);
    ASSERT_EQ(d.tracks.size(), 3U);
    EXPECT_EQ(d.tracks[0].track, 0);
    EXPECT_EQ(d.tracks[0].headers.size(), 1U);
    EXPECT_EQ(d.tracks[0].end, d.tracks[1].offset);
    EXPECT_EQ(d.tracks[1].track, 2);
    ASSERT_EQ(d.tracks[1].headers.size(), 3U);
    EXPECT_EQ(d.tracks[1].headers[2].r, 3);
    EXPECT_EQ(d.tracks[1].end, d.size);
    EXPECT_EQ(d.tracks[2].track, 5);
    EXPECT_TRUE(d.tracks[2].outsideDisk);
    EXPECT_TRUE(d.tracks[2].headers.empty());
}

}  // namespace
