// A read the system refuses, met at each place of an image that d88cut and
// d88info read: where the reader stops and why, and what the facts (what
// d88cut does, what d88info says) make of it.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/LzhArchive.h"
#include "d88/ByteOrder.h"
#include "d88/D88Image.h"
#include "d88/MemorySource.h"
#include "d88/DiskHeader.h"
#include "d88/SectorHeader.h"
#include "info/facts/FactsReader.h"
#include "info/facts/ImageFacts.h"
#include "info/report/FullReport.h"
#include "info/report/JsonReport.h"
#include "info/report/ReportText.h"
#include "info/walk/ImageReading.h"
#include "rules/CutRun.h"
#include "tests/support/FailingSource.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/LinesOutput.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

// A Disk A and then a Disk B with bytes after its track that no cut or
// boot sector reads, the image of every case.
Bytes twoDisks()
{
    return concat({diskA().build(), DiskBuilder().name("DISK B").bootSector(0x7F).trailing(Bytes(64, 0xEE)).build()});
}

std::int64_t diskBStart(const Bytes& image) { return DiskHeader::diskSize(image.data()); }

// Where a sector's header starts in the disk at disk: its track's start,
// then whole sectors of 256 bytes before it in R order, as the builder lays
// them out.
std::int64_t sectorAt(const Bytes& image, std::int64_t disk, int track, int r)
{
    const std::int64_t entry = disk + DiskHeader::trackTableAt + std::int64_t{4} * track;
    const std::uint32_t offset = readLe32(image.data() + entry);
    return disk + offset + static_cast<std::int64_t>(r - 1) * (SectorHeader::size + 256);
}

using States = std::array<CutState, 6>;
constexpr CutState done = CutState::complete;
constexpr CutState refused = CutState::unread;

struct FailCase {
    const char* name;
    // The first byte whose reads are refused.
    std::int64_t (*failFrom)(const Bytes& image);
    std::int32_t disks;         // in the directory
    bool directoryRefused;      // the directory ends at the refusal
    bool bootRefused;           // the first disk's boot sector
    States cuts;                // the first disk's, when its boot is read
    std::int32_t stopTrack;     // the track where the first refused cut stops (-1: none)
    bool secondBootRefused;     // the second disk's, when it is in the directory
};

const FailCase failCases[] = {
    {"the directory", [](const Bytes&) { return std::int64_t{0}; }, 0, true, false, {}, -1, false},
    {"the first disk's boot track",
     [](const Bytes& image) { return sectorAt(image, 0, 0, 1); }, 1, true, true, {}, -1, false},
    {"inside DRIVER's run",
     [](const Bytes& image) { return sectorAt(image, 0, 28, 10) + SectorHeader::size + 100; }, 1, true, false,
     {refused, refused, refused, refused, refused, refused}, 28, false},
    // MUS00's run reads track 29 in one window that reaches into track 30:
    // asked again for its own bytes, track 29 still reads, and the run stops
    // at track 30's first sector.
    {"track 30's first header",
     [](const Bytes& image) { return sectorAt(image, 0, 30, 1); }, 1, true, false,
     {done, refused, refused, refused, refused, refused}, 30, false},
    {"inside MUS04's run on track 32",
     [](const Bytes& image) { return sectorAt(image, 0, 32, 3); }, 1, true, false,
     {done, done, done, done, done, refused}, 32, false},
    {"the second disk's header", diskBStart, 1, true, false, {done, done, done, done, done, done}, -1, false},
    {"the second disk's boot sector",
     [](const Bytes& image) { return sectorAt(image, diskBStart(image), 0, 1); }, 2, false, false,
     {done, done, done, done, done, done}, -1, true},
    // Only the file's hashes read it.
    {"the last byte", [](const Bytes& image) { return static_cast<std::int64_t>(image.size()) - 1; }, 2, false,
     false, {done, done, done, done, done, done}, -1, false},
};

ImageFacts factsThrough(ByteSource& bytes, bool listing)
{
    ImagePlace place;
    place.path = "game.d88";
    FactsWanted wanted;
    wanted.listing = listing;
    wanted.fileHashes = true;
    wanted.cutHashes = true;
    return FactsReader().read(bytes, place, wanted);
}

TEST(RefusedRead, StopsWhereTheSystemRefusedWithItsReason)
{
    const Bytes image = twoDisks();
    for (const FailCase& c : failCases) {
        SCOPED_TRACE(c.name);
        FailingSource bytes(image, c.failFrom(image));
        const ImageFacts facts = factsThrough(bytes, false);
        EXPECT_EQ(facts.readError, EIO);
        EXPECT_EQ(facts.directoryError, c.directoryRefused ? EIO : 0);
        // Hashes of bytes never read would name another file.
        EXPECT_FALSE(facts.crc32.has_value());
        EXPECT_FALSE(facts.sha1.has_value());
        ASSERT_EQ(static_cast<std::int32_t>(facts.disks.size()), c.disks);
        if (c.disks == 0) {
            continue;
        }
        const DiskFacts& first = facts.disks[0];
        EXPECT_EQ(first.boot.stop == ReadOutcome::Stop::readRefused, c.bootRefused);
        if (c.bootRefused) {
            EXPECT_EQ(first.kind, DiskKind::noBootSector);
            EXPECT_EQ(first.boot.error, EIO);
            continue;
        }
        ASSERT_EQ(first.kind, DiskKind::diskA);
        ASSERT_EQ(first.cutCount, 6);
        bool stopSeen = false;
        for (std::int32_t i = 0; i < first.cutCount; ++i) {
            const CutFacts& cut = first.cuts[i];
            SCOPED_TRACE(cut.cut.fileName);
            EXPECT_EQ(cut.state, c.cuts[static_cast<std::size_t>(i)]);
            if (cut.state == CutState::unread) {
                EXPECT_EQ(cut.run.stop, ReadOutcome::Stop::readRefused);
                EXPECT_EQ(cut.run.error, EIO);
                // A cut d88cut does not write has no bytes to hash.
                EXPECT_FALSE(cut.sha1.has_value());
                if (!stopSeen) {
                    EXPECT_EQ(cut.run.at.track, c.stopTrack);
                }
                stopSeen = true;
            }
        }
        if (c.disks == 2) {
            EXPECT_EQ(facts.disks[1].boot.stop == ReadOutcome::Stop::readRefused, c.secondBootRefused);
        }
    }
}

// The same image read whole gives none of it: every case above is the
// refusal's doing.
TEST(RefusedRead, TheImageReadWholeHasNoneOfIt)
{
    const Bytes image = twoDisks();
    FailingSource bytes(image, static_cast<std::int64_t>(image.size()));
    const ImageFacts facts = factsThrough(bytes, true);
    EXPECT_EQ(bytes.refused, 0);
    EXPECT_EQ(facts.readError, 0);
    EXPECT_TRUE(facts.crc32.has_value());
    ASSERT_EQ(facts.disks.size(), 2U);
    for (std::int32_t i = 0; i < facts.disks[0].cutCount; ++i) {
        EXPECT_EQ(facts.disks[0].cuts[i].state, CutState::complete);
    }
}

// A sector before the failing byte reads though the window's fill that
// would take it reaches past that byte.
TEST(RefusedRead, ASectorBeforeTheFailureStillReads)
{
    const Bytes image = diskA().build();
    FailingSource bytes(image, sectorAt(image, 0, 28, 8));
    D88Image reader;
    ASSERT_TRUE(reader.open(bytes));
    ASSERT_TRUE(reader.selectDisk(0));
    std::uint8_t sector[256] = {};
    const ReadOutcome seven = reader.readSectorOutcome(28, 14, 0, 7, 1, sector, 256);
    EXPECT_EQ(seven.count, 256);
    EXPECT_EQ(seven.stop, ReadOutcome::Stop::none);
    EXPECT_EQ(reader.readError(), 0);
    EXPECT_GE(bytes.refused, 1);
    // The sector after it is the refusal's, and says so.
    const ReadOutcome eight = reader.readSectorOutcome(28, 14, 0, 8, 1, sector, 256);
    EXPECT_EQ(eight.count, 0);
    EXPECT_EQ(eight.stop, ReadOutcome::Stop::readRefused);
    EXPECT_EQ(eight.error, EIO);
    EXPECT_EQ(reader.readError(), EIO);
}

// A listing that a refused read cuts short says so, and holds the headers
// before it.
TEST(RefusedRead, ATrackListingEndsAtTheRefusal)
{
    const Bytes image = diskA().build();
    FailingSource bytes(image, sectorAt(image, 0, 31, 5));
    const ImageFacts facts = factsThrough(bytes, true);
    ASSERT_EQ(facts.disks.size(), 1U);
    bool seen = false;
    for (const TrackFacts& track : facts.disks[0].tracks) {
        if (track.track == 31) {
            seen = true;
            EXPECT_EQ(track.readError, EIO);
            EXPECT_EQ(track.headers.size(), 4U);
        } else if (track.track < 31) {
            EXPECT_EQ(track.readError, 0);
        }
    }
    EXPECT_TRUE(seen);
    // Said as the refusal it is, never as the end of the file.
    std::string listing;
    appendTrackListing(listing, facts.disks[0]);
    EXPECT_NE(listing.find("  track 31 at 0x"), std::string::npos) << listing;
    EXPECT_NE(listing.find("    the system refused a read after sector 4: input/output error\n  track 32 at 0x"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("the file ends"), std::string::npos) << listing;
    EXPECT_NE(listing.find("  track 32 at 0x"), std::string::npos);
    EXPECT_NE(listing.find(": the system refused a read of it: input/output error\n"), std::string::npos) << listing;
}

// What d88info says of an image that a refused read cut short: what was
// read, each cut that was not, and the line on standard error.
TEST(RefusedRead, ReportsSayWhatWasReadAndWhyTheRestWasNot)
{
    const Bytes image = twoDisks();
    FailingSource bytes(image, sectorAt(image, 0, 30, 1));
    const ImageFacts facts = factsThrough(bytes, false);
    const std::string text = fullReportText(facts, false);
    EXPECT_NE(text.find("game.d88: 1 disk, then the directory could not be read\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    DRIVER  track 28 sector 7   2560 bytes  sha1 "), std::string::npos) << text;
    EXPECT_NE(text.find("  complete\n    MUS00   track 29 sector 11  4608 bytes                     "
                        "not cut, the image could not be read\n"
                        "              the system refused a read of track 30: input/output error\n"
                        "              d88cut writes no MUS00 and keeps an older one\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("ends early"), std::string::npos) << text;
    EXPECT_EQ(refusedNote(facts.place, facts.readError), "cannot read the image 'game.d88': input/output error");

    std::string line;
    appendJsonLine(line, facts, false);
    EXPECT_NE(line.find("\"size\":"), std::string::npos);
    EXPECT_NE(line.find(",\"reason\":\"input/output error\","), std::string::npos) << line;
    EXPECT_EQ(line.find("\"crc32\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"state\":\"unread\""), std::string::npos) << line;

    // With nothing read, nothing is said to be in the file.
    FailingSource none(image, 0);
    const ImageFacts nothing = factsThrough(none, false);
    EXPECT_EQ(fullReportText(nothing, false), "");
}

// A refused read of an archive reaches d88info's lines as the system's
// reason, for the archive or for the member it falls in; the members before
// and after it read.
TEST(RefusedArchiveRead, IsSaidForTheArchiveOrTheMemberWithTheSystemsReason)
{
    const Bytes image = diskA().build();
    const Bytes zip = ZipBuilder()
                          .member(storedMember("a.d88", image))
                          .member(storedMember("GAME", image))
                          .member(storedMember("b.d88", image))
                          .member(storedMember("pad.bin", Bytes(70000, 0xEE)))
                          .build();
    const std::int64_t memberSize = 30 + 5 + static_cast<std::int64_t>(image.size());
    const Bytes lzh = LzhBuilder()
                          .member(lzhMember("a.d88", image, 2))
                          .member(lzhMember("b.d88", image, 1))
                          .member(lzhMember("c.d88", image, 0))
                          .build();
    MemorySource lzhBytes(lzh.data(), static_cast<std::int64_t>(lzh.size()));
    LzhArchive lzhArchive;
    lzhArchive.open(lzhBytes);
    LzhMember second;
    ASSERT_EQ(lzhArchive.next(second), ArchiveStatus::ok);
    ASSERT_EQ(lzhArchive.next(second), ArchiveStatus::ok);
    const auto lzhSecond = static_cast<std::int64_t>(second.headerStart) + 3;
    struct Case {
        const char* name;
        const char* path;
        const Bytes& bytes;
        std::int64_t failFrom;
        std::vector<std::string> lines;
    };
    const std::string ioError = "': input/output error";
    const Case cases[] = {
        {"the end record", "set.zip", zip, static_cast<std::int64_t>(zip.size()) - 5,
         {"cannot read the archive 'set.zip" + ioError}},
        {"a member's data", "set.zip", zip, 30 + 5 + 1000,
         {"cannot read the image 'set.zip (member a.d88)" + ioError, "image set.zip (member GAME): 1 disk",
          "image set.zip (member b.d88): 1 disk"}},
        {"the start of a member without an ending", "set.zip", zip, memberSize + 30 + 4 + 10,
         {"image set.zip (member a.d88): 1 disk", "cannot read the image 'set.zip (member GAME)" + ioError,
          "image set.zip (member b.d88): 1 disk"}},
        {"an LZH header", "set.lzh", lzh, lzhSecond,
         {"image set.lzh (member a.d88): 1 disk", "cannot read the archive 'set.lzh" + ioError}},
        {"an LZH member's data", "set.lzh", lzh, 200,
         {"cannot read the image 'set.lzh (member a.d88)" + ioError, "image set.lzh (member b.d88): 1 disk",
          "image set.lzh (member c.d88): 1 disk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingSource bytes(c.bytes, c.failFrom, c.failFrom + 1);
        LinesOutput output;
        ImageReading reading(output);
        reading.readNamed(bytes, c.path);
        EXPECT_EQ(output.lines, c.lines);
    }
}

}  // namespace
