// What d88info gathers of an image through the reader, before any report
// formats it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "d88/D88Image.h"
#include "d88/MemorySource.h"
#include "info/facts/FactsReader.h"
#include "info/facts/ImageFacts.h"
#include "info/report/JsonReport.h"
#include "tests/support/ImageBuilder.h"

namespace {

ImageFacts factsOf(const Bytes& image, const FactsWanted& options)
{
    MemorySource bytes(image.data(), static_cast<std::int64_t>(image.size()));
    ImagePlace place;
    place.path = "image.d88";
    return FactsReader().read(bytes, place, options);
}

ImageFacts factsOf(const Bytes& image, bool listing)
{
    FactsWanted options;
    options.listing = listing;
    return factsOf(image, options);
}

std::string sha1Of(const Bytes& bytes) { return hexDigits(Sha1::of(bytes.data(), bytes.size())); }

// The bytes of an image whose size says more than its reads give: a file
// that shrank while it was read. Each read past the bytes there gives
// nothing, up to readLimit reads in all; after them the source gives zeros
// for every byte asked, so that a reader that keeps asking comes to the
// end, and reads() tells that it asked too often.
class ShrunkSource final : public ByteSource {
public:
    static constexpr std::int32_t readLimit = 1000;

    ShrunkSource(const Bytes& bytes, std::int64_t claimedSize) : there(bytes), claimed(claimedSize) {}

    std::int64_t size() const override { return claimed; }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override
    {
        ++readCount;
        const auto available = static_cast<std::int64_t>(there.size());
        if (position < available) {
            const auto got = static_cast<std::int32_t>(std::min<std::int64_t>(count, available - position));
            std::memcpy(destination, there.data() + position, static_cast<std::size_t>(got));
            return {got, 0};
        }
        if (readCount <= readLimit) {
            return {};
        }
        const auto zeros = static_cast<std::int32_t>(std::min<std::int64_t>(count, claimed - position));
        std::memset(destination, 0, static_cast<std::size_t>(zeros));
        return {zeros, 0};
    }
    std::int32_t reads() const { return readCount; }

private:
    const Bytes& there;
    std::int64_t claimed;
    std::int32_t readCount = 0;
};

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

// The sector asked for is read from its own disk only, at its place in
// the listing: the second disk's track 2, its second sector.
TEST(ImageFacts, TheSectorAskedForIsReadFromItsDisk)
{
    const Bytes first = DiskBuilder().sectors(2, 1, 3, 'A').build();
    const Bytes second = DiskBuilder().sectors(2, 1, 3, 'B').build();
    struct Case {
        const char* name;
        std::int32_t disk, track, index;
        bool chosen;
        ReadOutcome::Stop stop;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a sector of the second disk", 1, 2, 1, true, ReadOutcome::Stop::none, sectorPattern(2, 2, 256, 'B')},
        {"past its track's listing", 1, 2, 3, true, ReadOutcome::Stop::sectorMissing, {}},
        {"on an absent track", 0, 3, 0, true, ReadOutcome::Stop::trackAbsent, {}},
        {"of a disk the image does not hold", 2, 2, 0, false, ReadOutcome::Stop::none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FactsWanted wanted;
        wanted.sector = SectorChoice{c.disk, {c.track, c.index}};
        const ImageFacts facts = factsOf(concat({first, second}), wanted);
        ASSERT_EQ(facts.chosen.has_value(), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(facts.chosen->choice.disk, c.disk);
            EXPECT_EQ(facts.chosen->read.stop, c.stop);
            EXPECT_EQ(facts.chosen->bytes, c.bytes);
        }
    }
}

// A cut's flagged sectors are those of its run with a status or a
// deleted-data mark, each with the track the run read it in; single density
// alone is plain, and a sector the run did not read whole is not among them.
TEST(ImageFacts, CutsFlagTheSectorsTheyCopyThatAreNotPlain)
{
    struct Case {
        const char* name;
        int track;
        int r;
        std::uint8_t density;
        std::uint8_t deleted;
        std::uint8_t status;
        bool flagged;
    };
    // MUS00 reads track 29 R 11 to track 30 R 12.
    const Case cases[] = {
        {"a status", 29, 11, 0x00, 0x00, 0xA0, true},
        {"a deleted-data mark alone", 29, 16, 0x00, 0x10, 0x00, true},
        {"another deleted-data byte", 30, 1, 0x00, 0x01, 0x00, true},
        {"the run's last sector", 30, 12, 0x00, 0x00, 0xF0, true},
        {"single density alone", 30, 2, 0x40, 0x00, 0x00, false},
        {"another density alone", 30, 2, 0x01, 0x00, 0x00, false},
        {"the sector before the run", 29, 10, 0x00, 0x00, 0xB0, false},
        {"the sector after the run", 30, 13, 0x00, 0x00, 0xB0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk = diskA();
        disk.changeSector(c.track, c.r, [&](SectorPlan& plan) {
            plan.density = c.density;
            plan.deleted = c.deleted;
            plan.status = c.status;
        });
        const ImageFacts facts = factsOf(disk.build(), false);
        ASSERT_EQ(facts.disks.size(), 1U);
        const CutFacts& mus00 = facts.disks[0].cuts[1];
        ASSERT_EQ(mus00.flagged.size(), c.flagged ? 1U : 0U);
        if (c.flagged) {
            EXPECT_EQ(mus00.flagged[0].track, c.track);
            EXPECT_EQ(mus00.flagged[0].header.r, c.r);
            EXPECT_EQ(mus00.flagged[0].header.status, c.status);
            EXPECT_EQ(mus00.flagged[0].header.deleted, c.deleted);
        }
    }
    // Nor is the sector that stops a run, read short, nor any after it.
    DiskBuilder stopped = diskA();
    stopped.changeSector(30, 14, [](SectorPlan& plan) { plan.status = 0xB0; })
        .changeSector(30, 15, [](SectorPlan& plan) { plan.data.resize(128); })
        .changeSector(30, 16, [](SectorPlan& plan) { plan.status = 0xB0; });
    const ImageFacts stoppedFacts = factsOf(stopped.build(), false);
    ASSERT_EQ(stoppedFacts.disks.size(), 1U);
    const CutFacts& mus01 = stoppedFacts.disks[0].cuts[2];
    EXPECT_EQ(mus01.state, CutState::shortRun);
    ASSERT_EQ(mus01.flagged.size(), 1U);
    EXPECT_EQ(mus01.flagged[0].header.r, 14);
}

// With the listing, each cut says where each sector it copied whole lies:
// its track, and the index of the first header of that track with the
// sector's identification, as the search takes it; not the headers with
// the same R of another identification, nor a second header with the same
// one, nor the sectors after a run that stopped.
TEST(ImageFacts, CutsSayWhereTheSectorsTheyCopyLieInTheListing)
{
    using Places = std::vector<std::pair<std::int32_t, std::int32_t>>;
    const auto inOrder = [](std::int32_t track, std::int32_t first, std::int32_t count) {
        Places places;
        for (std::int32_t i = 0; i < count; ++i) {
            places.emplace_back(track, first + i);
        }
        return places;
    };
    const auto joined = [](Places first, const Places& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    // MUS00 reads track 29 R 11 to 16, then track 30 R 1 to 12; MUS01
    // track 30 R 13 to 16, then track 31 R 1 to 3.
    DiskBuilder interleaved;
    interleaved.name("DISK A").bootSector(0xF3);
    for (const int track : {28, 30, 31, 32}) {
        interleaved.sectors(track, 1, 16);
    }
    interleaved.sector(29, sectorPlan(99, 0, 13, 1, Bytes(256, 0)));
    for (const int r : {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16, 12}) {
        interleaved.sectors(29, r, r);
    }
    DiskBuilder stopped = diskA();
    stopped.changeSector(30, 15, [](SectorPlan& plan) { plan.data.resize(128); });
    struct Case {
        const char* name;
        DiskBuilder disk;
        int cut;
        Places copied;
    };
    const Case cases[] = {
        {"in track order over two tracks", diskA(), 1, joined(inOrder(29, 10, 6), inOrder(30, 0, 12))},
        {"interleaved, after another identification, before a second header",
         interleaved, 1, joined({{29, 6}, {29, 8}, {29, 10}, {29, 12}, {29, 14}, {29, 16}}, inOrder(30, 0, 12))},
        {"a run that stops early", stopped, 2, inOrder(30, 12, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageFacts facts = factsOf(c.disk.build(), true);
        ASSERT_EQ(facts.disks.size(), 1U);
        ASSERT_GT(facts.disks[0].cutCount, c.cut);
        const std::vector<ListedSector>& listed = facts.disks[0].cuts[c.cut].copied;
        Places copied(listed.size());
        std::transform(listed.begin(), listed.end(), copied.begin(),
                       [](const ListedSector& sector) { return std::make_pair(sector.track, sector.index); });
        EXPECT_EQ(copied, c.copied);
        // Without the listing there is nothing for them to lie in.
        EXPECT_TRUE(factsOf(c.disk.build(), false).disks[0].cuts[c.cut].copied.empty());
    }
}

// Each cut's SHA-1 is of the bytes d88cut writes: the run's, zeros after a
// run that ends early, none for a cut not made; only when asked for.
TEST(ImageFacts, CutHashesAreOfTheBytesD88cutWrites)
{
    DiskBuilder broken = diskA();
    broken.removeSector(31, 1).removeSector(31, 4);
    FactsWanted options;
    options.cutHashes = true;
    const ImageFacts facts = factsOf(broken.build(), options);
    ASSERT_EQ(facts.disks.size(), 1U);
    const DiskFacts& disk = facts.disks[0];
    Bytes mus01 = runPattern(30, 13, 4);
    mus01.resize(1792, 0);
    ASSERT_TRUE(disk.cuts[0].sha1.has_value());
    EXPECT_EQ(hexDigits(*disk.cuts[0].sha1), sha1Of(runPattern(28, 7, 10)));
    ASSERT_TRUE(disk.cuts[2].sha1.has_value());
    EXPECT_EQ(hexDigits(*disk.cuts[2].sha1), sha1Of(mus01));
    EXPECT_FALSE(disk.cuts[3].sha1.has_value());
    const ImageFacts unhashed = factsOf(broken.build(), false);
    ASSERT_EQ(unhashed.disks.size(), 1U);
    EXPECT_FALSE(unhashed.disks[0].cuts[0].sha1.has_value());
}

// The file's hashes cover every byte of it; each disk's, its declared size
// from its offset, cut where the file ends.
TEST(ImageFacts, FileHashesCoverTheFileAndEachDiskItsBytes)
{
    const Bytes first = diskA().build();
    // The second disk says it is larger than what is left of the file.
    const Bytes second = DiskBuilder().bootSector(0x7F).diskSize(5000).build();
    const Bytes image = concat({first, second});
    FactsWanted options;
    options.fileHashes = true;
    const ImageFacts facts = factsOf(image, options);
    ASSERT_TRUE(facts.crc32.has_value());
    ASSERT_TRUE(facts.sha1.has_value());
    EXPECT_EQ(*facts.crc32, crc32(0, image.data(), static_cast<uInt>(image.size())));
    EXPECT_EQ(hexDigits(*facts.sha1), sha1Of(image));
    ASSERT_EQ(facts.disks.size(), 2U);
    ASSERT_TRUE(facts.disks[0].sha1.has_value());
    EXPECT_EQ(hexDigits(*facts.disks[0].sha1), sha1Of(first));
    ASSERT_TRUE(facts.disks[1].sha1.has_value());
    EXPECT_EQ(hexDigits(*facts.disks[1].sha1), sha1Of(second));
    const ImageFacts unhashed = factsOf(image, false);
    EXPECT_FALSE(unhashed.crc32.has_value());
    ASSERT_EQ(unhashed.disks.size(), 2U);
    EXPECT_FALSE(unhashed.disks[0].sha1.has_value());

    // A disk that takes the whole file has the file's SHA-1; one followed
    // by bytes past its size, only its own bytes'.
    const ImageFacts one = factsOf(first, options);
    ASSERT_EQ(one.disks.size(), 1U);
    ASSERT_TRUE(one.disks[0].sha1.has_value());
    EXPECT_EQ(hexDigits(*one.disks[0].sha1), sha1Of(first));
    const ImageFacts trailed = factsOf(concat({first, Bytes(100, 0xEE)}), options);
    ASSERT_EQ(trailed.disks.size(), 1U);
    ASSERT_TRUE(trailed.disks[0].sha1.has_value());
    EXPECT_EQ(hexDigits(*trailed.disks[0].sha1), sha1Of(first));
    ASSERT_TRUE(trailed.sha1.has_value());
    EXPECT_NE(hexDigits(*trailed.sha1), sha1Of(first));

    // A file larger than the buffer is read in several blocks.
    DiskBuilder large;
    for (int track = 0; track < 100; ++track) {
        large.sectors(track, 1, 16);
    }
    const Bytes largeImage = concat({large.build(), first});
    ASSERT_GT(largeImage.size(), static_cast<std::size_t>(transferBufferSize));
    const ImageFacts largeFacts = factsOf(largeImage, options);
    ASSERT_TRUE(largeFacts.sha1.has_value());
    EXPECT_EQ(hexDigits(*largeFacts.sha1), sha1Of(largeImage));
    ASSERT_TRUE(largeFacts.crc32.has_value());
    EXPECT_EQ(*largeFacts.crc32, crc32(0, largeImage.data(), static_cast<uInt>(largeImage.size())));
    ASSERT_EQ(largeFacts.disks.size(), 2U);
    ASSERT_TRUE(largeFacts.disks[1].sha1.has_value());
    EXPECT_EQ(hexDigits(*largeFacts.disks[1].sha1), sha1Of(first));
}

// The header's bytes, the marks counted over the disk's tracks, and the
// identifications met more than once in a track.
TEST(ImageFacts, DiskHeaderMarksAndDuplicateIds)
{
    // The boot sector's header counts 2 sectors in track 0: the listing
    // reads on into track 1, whose headers are not counted twice; a search
    // of track 0 would walk them too, so their IDs met twice are track 0's
    // as well. R 4 of another size code is another identification.
    DiskBuilder disk;
    disk.writeProtect(0x01).mediaType(0x30).reserved({0, 9}).bootSector(0x7F).sectors(1, 1, 4).sectors(1, 2, 2)
        .sectors(1, 4, 4).sectors(1, 2, 2).sector(1, sectorPlan(0, 1, 4, 0, Bytes(128, 0)));
    disk.changeSectors(0, [](SectorPlan& plan) { plan.sectorCount = 2; });
    disk.changeSectors(1, [](SectorPlan& plan) { plan.density = 0x40; });
    disk.changeSector(1, 3, [](SectorPlan& plan) {
        plan.status = 0xB0;
        plan.deleted = 0x10;
        plan.density = 0x22;
    });
    const ImageFacts facts = factsOf(disk.build(), true);
    ASSERT_EQ(facts.disks.size(), 1U);
    const DiskFacts& d = facts.disks[0];
    EXPECT_EQ(d.writeProtect, 0x01U);
    EXPECT_EQ(d.mediaType, 0x30U);
    EXPECT_EQ(d.reserved[1], 9);
    EXPECT_EQ(d.marks.statusCounts[0], 8);
    EXPECT_EQ(d.marks.statusCounts[0xB0], 1);
    EXPECT_EQ(d.marks.deleted, 1);
    EXPECT_EQ(d.marks.singleDensity, 7);
    EXPECT_EQ(d.marks.otherDensity, 1);
    ASSERT_EQ(d.tracks.size(), 2U);
    ASSERT_EQ(d.tracks[0].headers.size(), 8U);
    EXPECT_EQ(d.tracks[0].duplicates.size(), 2U);
    const std::vector<DuplicateId>& twice = d.tracks[1].duplicates;
    ASSERT_EQ(twice.size(), 2U);
    EXPECT_EQ(twice[0].r, 2);
    EXPECT_EQ(twice[0].count, 3);
    EXPECT_EQ(twice[0].c, 0);
    EXPECT_EQ(twice[0].h, 1);
    EXPECT_EQ(twice[0].n, 1);
    EXPECT_EQ(twice[1].r, 4);
    EXPECT_EQ(twice[1].count, 2);
}

// A sector of MUS00's run that holds fewer bytes than its size code asks
// for stops the run there, and says so: in the facts, and in the JSON's
// problem, which never stands empty. A sector that holds all its bytes, or
// more, is read whole.
TEST(ImageFacts, SectorShortInsideARunStopsItThere)
{
    struct Case {
        const char* name;
        std::size_t bytes;
        CutState state;
        ReadOutcome::Stop stop;
        std::int32_t count;
        std::string problem;
    };
    const Case cases[] = {
        {"half of its bytes", 128, CutState::shortRun, ReadOutcome::Stop::sectorShort, 512,
         "sector C 14 H 1 R 13 N 1 of track 29 holds only 128 of 256 bytes"},
        {"one byte short", 255, CutState::shortRun, ReadOutcome::Stop::sectorShort, 512,
         "sector C 14 H 1 R 13 N 1 of track 29 holds only 255 of 256 bytes"},
        {"every byte", 256, CutState::complete, ReadOutcome::Stop::none, 4608, ""},
        {"one byte more", 257, CutState::complete, ReadOutcome::Stop::none, 4608, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk = diskA();
        disk.changeSector(29, 13, [&](SectorPlan& plan) { plan.data.resize(c.bytes, 'X'); });
        const ImageFacts facts = factsOf(disk.build(), false);
        ASSERT_EQ(facts.disks.size(), 1U);
        const CutFacts& mus00 = facts.disks[0].cuts[1];
        EXPECT_EQ(mus00.state, c.state);
        EXPECT_EQ(mus00.run.stop, c.stop);
        EXPECT_EQ(mus00.run.count, c.count);
        std::string line;
        appendJsonLine(line, facts);
        EXPECT_EQ(line.find("\"problem\":\"\""), std::string::npos) << line;
        if (c.stop != ReadOutcome::Stop::none) {
            EXPECT_EQ(mus00.run.at.track, 29);
            EXPECT_EQ(mus00.run.at.r, 13);
            EXPECT_EQ(mus00.run.got, static_cast<std::int32_t>(c.bytes));
            EXPECT_EQ(mus00.run.wanted, 256);
            EXPECT_NE(line.find("\"state\":\"short\",\"bytesRead\":512,\"stop\":{\"track\":29,\"c\":14,\"h\":1,"
                                "\"r\":13},\"problem\":\"" +
                                c.problem + "\"}"),
                      std::string::npos)
                << line;
        } else {
            EXPECT_EQ(line.find("\"problem\""), std::string::npos) << line;
        }
    }
}

// The bytes each cut hands a reader that gives the files itself (the
// page): exactly the cut's length, the run's bytes and then zeros where it
// ended early; none for a cut not made, and none unless asked for.
TEST(ImageFacts, CutBytesAreTheFileD88cutWrites)
{
    DiskBuilder broken = diskA();
    broken.removeSector(31, 1).removeSector(31, 4);
    const Bytes mus01 = [] {
        Bytes bytes = runPattern(30, 13, 4);
        bytes.resize(1792, 0);
        return bytes;
    }();
    struct Case {
        const char* name;
        DiskBuilder disk;
        std::vector<std::optional<Bytes>> files;
    };
    const Case cases[] = {
        {"every cut complete", diskA(),
         {runPattern(28, 7, 10), runPattern(29, 11, 18), runPattern(30, 13, 7), runPattern(31, 4, 6),
          runPattern(31, 10, 3), runPattern(31, 13, 9)}},
        {"a run that ends early and a cut not made", broken,
         {runPattern(28, 7, 10), runPattern(29, 11, 18), mus01, std::nullopt, runPattern(31, 10, 3),
          runPattern(31, 13, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FactsWanted options;
        options.cutBytes = true;
        const ImageFacts facts = factsOf(c.disk.build(), options);
        ASSERT_EQ(facts.disks.size(), 1U);
        const DiskFacts& disk = facts.disks[0];
        ASSERT_EQ(disk.cutCount, 6);
        for (std::int32_t i = 0; i < disk.cutCount; ++i) {
            const CutFacts& cut = disk.cuts[i];
            SCOPED_TRACE(cut.cut.fileName);
            const std::optional<Bytes>& file = c.files[static_cast<std::size_t>(i)];
            if (file) {
                EXPECT_EQ(cut.written.size(), static_cast<std::size_t>(cut.cut.length));
                EXPECT_EQ(cut.written, *file);
            } else {
                EXPECT_TRUE(cut.written.empty());
            }
        }
        EXPECT_TRUE(factsOf(c.disk.build(), false).disks[0].cuts[0].written.empty());
    }
}

// An identification met several times in a track is one entry, with how
// often it is met, wherever its copies lie: next to each other too.
TEST(ImageFacts, DuplicateIdsAreOneEntryEach)
{
    struct Id {
        std::uint8_t r;
        std::int32_t count;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> rs;
        std::vector<Id> duplicates;
    };
    const Case cases[] = {
        {"none", {1, 2, 3}, {}},
        {"twice in a row", {1, 2, 2, 3}, {{2, 2}}},
        {"three times in a row", {1, 2, 2, 2, 3}, {{2, 3}}},
        {"three times in a row at the start", {2, 2, 2, 1}, {{2, 3}}},
        {"three times in a row at the end", {1, 2, 2, 2}, {{2, 3}}},
        {"three times in a row, then one twice apart", {4, 2, 2, 2, 4, 3}, {{4, 2}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk;
        disk.bootSector(0x7F);
        for (const std::uint8_t r : c.rs) {
            disk.sector(1, sectorPlan(0, 1, r, 1, Bytes(256, r)));
        }
        const ImageFacts facts = factsOf(disk.build(), true);
        ASSERT_EQ(facts.disks.size(), 1U);
        ASSERT_EQ(facts.disks[0].tracks.size(), 2U);
        const TrackFacts& track = facts.disks[0].tracks[1];
        ASSERT_EQ(track.headers.size(), c.rs.size());
        ASSERT_EQ(track.duplicates.size(), c.duplicates.size());
        for (std::size_t i = 0; i < c.duplicates.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(track.duplicates[i].r, c.duplicates[i].r);
            EXPECT_EQ(track.duplicates[i].count, c.duplicates[i].count);
            EXPECT_EQ(track.duplicates[i].c, 0);
            EXPECT_EQ(track.duplicates[i].h, 1);
            EXPECT_EQ(track.duplicates[i].n, 1);
        }
    }
}

// A file that gives fewer bytes than its size said (it shrank while it was
// read) ends the hashing: it never asks again and again for bytes that do
// not come. What the hashes then are is the hashedBytes column: the bytes
// that arrived, or none.
TEST(ImageFacts, FileThatShrankWhileHashedEndsTheHashing)
{
    const Bytes first = diskA().build();
    DiskBuilder large;
    for (int track = 0; track < 100; ++track) {
        large.sectors(track, 1, 16);
    }
    const Bytes largeImage = concat({large.build(), first});
    ASSERT_GT(largeImage.size(), static_cast<std::size_t>(transferBufferSize));
    struct Case {
        const char* name;
        const Bytes& bytes;
        std::int64_t claimed;
        std::optional<std::size_t> hashedBytes;
    };
    const Case cases[] = {
        {"one byte missing at the end", first, static_cast<std::int64_t>(first.size()) + 1, first.size()},
        {"blocks missing at the end", first,
         static_cast<std::int64_t>(first.size()) + 3 * std::int64_t{transferBufferSize}, first.size()},
        {"the second block cut short", largeImage, static_cast<std::int64_t>(largeImage.size()) + 1000,
         largeImage.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShrunkSource source(c.bytes, c.claimed);
        FactsWanted options;
        options.fileHashes = true;
        const ImageFacts facts = FactsReader().read(source, ImagePlace{}, options);
        ASSERT_EQ(facts.directoryError, 0);
        ASSERT_FALSE(facts.disks.empty());
        EXPECT_LE(source.reads(), ShrunkSource::readLimit);
        ASSERT_EQ(facts.sha1.has_value(), c.hashedBytes.has_value());
        ASSERT_EQ(facts.crc32.has_value(), c.hashedBytes.has_value());
        if (c.hashedBytes) {
            const Bytes hashed(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(*c.hashedBytes));
            EXPECT_EQ(hexDigits(*facts.sha1), sha1Of(hashed));
            EXPECT_EQ(*facts.crc32, crc32(0, hashed.data(), static_cast<uInt>(hashed.size())));
        }
    }
}

}  // namespace
