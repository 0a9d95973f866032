#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "d88/ByteOrder.h"
#include "d88/D88Image.h"
#include "d88/SectorPosition.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/SparseFile.h"

namespace {

class D88ImageTest : public ::testing::Test {
protected:
    // Writes the bytes as an image file and opens it.
    void openImage(const Bytes& bytes)
    {
        writeFile(imagePath(), bytes);
        ASSERT_TRUE(image.open(imagePath().string().c_str()));
    }

    // Opens a one-disk image and selects that disk.
    void selectOnly(const DiskBuilder& disk)
    {
        openImage(disk.build());
        ASSERT_TRUE(image.selectDisk(0));
    }

    // Writes a sparse image of the given pieces and opens it; skips the test
    // where the file system cannot keep holes.
    void openSparse(const std::vector<FilePiece>& pieces)
    {
        if (!writeSparseFile(imagePath(), pieces)) {
            GTEST_SKIP() << "the file system here keeps no holes in files; an image of gigabytes is not written";
        }
        ASSERT_TRUE(image.open(imagePath().string().c_str()));
    }

    std::filesystem::path imagePath() const { return dir.path() / "image.d88"; }

    TempDir dir;
    D88Image image;
};

Bytes filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

#ifdef __linux__
// The number of files this process holds open.
int openFileCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}
#endif

Bytes prefix(const std::uint8_t* bytes, std::size_t size) { return Bytes(bytes, bytes + size); }

// ---- Byte order ------------------------------------------------------------

TEST(ByteOrder, AssemblesLittleEndianValuesFromSingleBytes)
{
    const std::uint8_t le16a[] = {0x01, 0x02};
    const std::uint8_t le16b[] = {0xFF, 0xFF};
    EXPECT_EQ(readLe16(le16a), 0x201);
    EXPECT_EQ(readLe16(le16b), 65535);

    const std::uint8_t le32a[] = {0xB0, 0x02, 0x00, 0x00};
    const std::uint8_t le32b[] = {0x00, 0x00, 0x00, 0x80};
    const std::uint8_t le32c[] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(readLe32(le32a), 688U);
    EXPECT_EQ(static_cast<std::int32_t>(readLe32(le32b)), INT32_MIN);
    EXPECT_EQ(readLe32(le32c), 0x12345678U);
}

// ---- Directory -------------------------------------------------------------

TEST_F(D88ImageTest, FilesTooShortForAHeaderHoldNoDisk)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{687}}) {
        SCOPED_TRACE(size);
        openImage(filled(size, 0x11));
        EXPECT_EQ(image.diskCount(), 0);
        EXPECT_FALSE(image.selectDisk(0));
    }
}

TEST_F(D88ImageTest, OpenFailsOnMissingPathAndDirectory)
{
    EXPECT_FALSE(image.open((dir.path() / "missing.d88").string().c_str()));
    EXPECT_FALSE(image.isOpen());
    EXPECT_EQ(image.diskCount(), 0);

    std::filesystem::create_directory(dir.path() / "folder.d88");
    EXPECT_FALSE(image.open((dir.path() / "folder.d88").string().c_str()));
    EXPECT_FALSE(image.isOpen());
}

TEST_F(D88ImageTest, DisksFollowEachOtherByTheirSize)
{
    const Bytes first = DiskBuilder().bootSector(0x7F).build();
    const Bytes second = DiskBuilder().sectors(0, 1, 3).build();
    const auto secondOffset = static_cast<std::int32_t>(first.size());

    struct Case {
        const char* name;
        std::size_t extra;
        std::int32_t disks;
    };
    const Case cases[] = {
        {"exact", 0, 2},
        {"687 bytes more", 687, 2},
        {"688 bytes more make a third header", 688, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(concat({first, second, filled(c.extra, 0x11)}));
        EXPECT_EQ(image.diskCount(), c.disks);
        EXPECT_EQ(image.diskOffsetAt(0), 0);
        EXPECT_EQ(image.diskOffsetAt(1), secondOffset);
    }
}

TEST_F(D88ImageTest, DirectoryHoldsAtMost64Disks)
{
    const Bytes disk = DiskBuilder().bootSector(0x7F).build();
    std::vector<Bytes> disks(65, disk);
    openImage(concat(disks));
    EXPECT_EQ(image.diskCount(), 64);
    EXPECT_EQ(image.diskOffsetAt(63), static_cast<std::int32_t>(63 * disk.size()));
    EXPECT_EQ(image.diskOffsetAt(64), -1);
}

TEST_F(D88ImageTest, DiskSizeZeroRepeatsTheSameDiskUpToTheLimit)
{
    const Bytes first = DiskBuilder().bootSector(0x7F).build();
    const Bytes zeroSized = DiskBuilder().diskSize(0).build();

    openImage(concat({first, zeroSized}));
    EXPECT_EQ(image.diskCount(), 64);
    for (std::int32_t i = 1; i < 64; ++i) {
        EXPECT_EQ(image.diskOffsetAt(i), static_cast<std::int32_t>(first.size()));
    }

    openImage(zeroSized);
    EXPECT_EQ(image.diskCount(), 64);
    EXPECT_EQ(image.diskOffsetAt(63), 0);
}

TEST_F(D88ImageTest, WalkStopsWhereTheNextOffsetLeavesTheSignedRange)
{
    struct Case {
        const char* name;
        std::uint32_t firstSize;
    };
    const Case cases[] = {
        {"top bit set", 0x80000000U},
        {"all bits set", 0xFFFFFFFFU},
        {"size below the header", 0xFFFFFD50U},  // -688: back before the file start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(concat({DiskBuilder().diskSize(c.firstSize).build(), DiskBuilder().build()}));
        EXPECT_EQ(image.diskCount(), 1);
    }
    // 2^31 - 1 is the last offset that is kept; the walk then reads short.
    openImage(DiskBuilder().diskSize(0x7FFFFFFFU).build());
    EXPECT_EQ(image.diskCount(), 1);
}

TEST_F(D88ImageTest, OpenWithAnImageOpenReplacesIt)
{
#ifdef __linux__
    const int before = openFileCount();
#endif
    openImage(concat({DiskBuilder().build(), DiskBuilder().build()}));
    ASSERT_EQ(image.diskCount(), 2);
    const std::filesystem::path other = dir.path() / "other.d88";
    writeFile(other, DiskBuilder().build());
    ASSERT_TRUE(image.open(other.string().c_str()));
    EXPECT_EQ(image.diskCount(), 1);
    // The first image was closed: one file is open, not two. On Windows an
    // open file cannot be removed.
#ifdef __linux__
    EXPECT_EQ(openFileCount(), before + 1);
#endif
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::remove(imagePath()));
#endif

    EXPECT_TRUE(image.open(nullptr));
    EXPECT_FALSE(image.isOpen());
    EXPECT_EQ(image.diskCount(), 0);
    // The closed file can be removed; on Windows an open one could not.
    EXPECT_TRUE(std::filesystem::remove(other));
}

// ---- Selecting a disk ------------------------------------------------------

TEST_F(D88ImageTest, SelectDiskTakesHeaderFields)
{
    const Bytes nameBytes = {'A', 'B', 'C', 'D', 'E', 0, 'X', 'Y'};
    openImage(concat({DiskBuilder().name("FIRST").mediaType(0x10).sectors(0, 1, 2).build(),
                      DiskBuilder().rawName(nameBytes).mediaType(0xFF).sectors(3, 1, 1).build()}));
    const std::int32_t firstSize = image.diskOffsetAt(1);

    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_STREQ(image.diskName(), "FIRST");
    EXPECT_EQ(image.mediaType(), 0x10);
    EXPECT_EQ(image.currentDiskOffset(), 0);
    EXPECT_EQ(image.currentDiskSize(), firstSize);
    EXPECT_EQ(image.trackOffsetAt(0), 0x2B0);
    EXPECT_EQ(image.trackOffsetAt(1), 0);

    ASSERT_TRUE(image.selectDisk(1));
    EXPECT_EQ(std::string(image.diskName()), "ABCDE");
    EXPECT_EQ(image.diskName()[6], '\0');
    EXPECT_EQ(image.mediaType(), 255);
    EXPECT_EQ(image.currentDiskOffset(), firstSize);
    EXPECT_EQ(image.trackOffsetAt(0), 0);
    EXPECT_EQ(image.trackOffsetAt(3), 0x2B0);
}

TEST_F(D88ImageTest, NameOfSixteenBytesIsStillTerminated)
{
    selectOnly(DiskBuilder().rawName(filled(17, 'N')));
    EXPECT_EQ(std::string(image.diskName()), std::string(16, 'N'));
}

TEST_F(D88ImageTest, ShorterNameClearsAllOfTheLongerOneBefore)
{
    openImage(concat({DiskBuilder().rawName(filled(17, 'N')).build(), DiskBuilder().name("AB").build()}));
    ASSERT_TRUE(image.selectDisk(0));
    ASSERT_TRUE(image.selectDisk(1));
    Bytes expected = {'A', 'B'};
    expected.resize(17, 0);
    EXPECT_EQ(prefix(reinterpret_cast<const std::uint8_t*>(image.diskName()), 17), expected);
}

TEST_F(D88ImageTest, SelectingABadIndexClearsTheDiskButKeepsTheTrackTable)
{
    openImage(DiskBuilder().name("ONE").mediaType(3).sectors(5, 1, 1).build());
    for (std::int32_t index : {1, -1}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(image.selectDisk(0));
        EXPECT_FALSE(image.selectDisk(index));
        EXPECT_EQ(image.mediaType(), -1);
        EXPECT_STREQ(image.diskName(), "");
        EXPECT_EQ(image.currentDiskSize(), 0);
        EXPECT_EQ(image.currentDiskOffset(), -1);
        EXPECT_EQ(image.trackOffsetAt(5), 0x2B0);
        // With no disk current, no track passes.
        std::uint8_t buffer[256];
        EXPECT_EQ(image.readSector(5, 2, 1, 1, 1, buffer, 256), 0);
        EXPECT_EQ(image.listSectorIds(5, buffer, 256), 0);
    }
}

TEST_F(D88ImageTest, NewObjectHasDefaultsAndRefusesSelection)
{
    EXPECT_FALSE(image.selectDisk(0));
    EXPECT_EQ(image.mediaType(), -1);
    EXPECT_EQ(image.currentDiskOffset(), 0);
    EXPECT_EQ(image.sectorRangeFirst(), 1);
    EXPECT_EQ(image.sectorRangeLast(), 16);
    EXPECT_TRUE(image.open(nullptr));
    std::uint8_t buffer[4];
    EXPECT_EQ(image.readRun(0, 0, 0, 1, 1, buffer, 4), 0);
}

TEST_F(D88ImageTest, CloseKeepsTheNameButResetsTheMediaType)
{
    selectOnly(DiskBuilder().name("KEPT").mediaType(7));
    ASSERT_TRUE(image.open(nullptr));
    EXPECT_EQ(image.mediaType(), -1);
    EXPECT_STREQ(image.diskName(), "KEPT");
    EXPECT_FALSE(image.selectDisk(0));
}

TEST_F(D88ImageTest, EveryReadAfterTheCloseGivesNothing)
{
    // The close keeps the disk's size and track table, so only the closed
    // stream stops these reads.
    selectOnly(DiskBuilder().sectors(0, 1, 2));
    ASSERT_TRUE(image.open(nullptr));
    EXPECT_GT(image.currentDiskSize(), 0);
    EXPECT_EQ(image.trackOffsetAt(0), 0x2B0);
    Bytes buffer(512, 0xCC);
    SectorHeader headers[4];
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), 0);
    EXPECT_EQ(image.readRun(0, 0, 0, 1, 1, buffer.data(), 512), 0);
    EXPECT_EQ(image.listSectorIds(0, buffer.data(), 16), 0);
    EXPECT_EQ(image.listSectorHeaders(0, headers, 4), 0);
    EXPECT_EQ(buffer, Bytes(512, 0xCC));
}

TEST_F(D88ImageTest, SelectionTakesTheHeaderThatOpenRead)
{
    // The file is cut short after open: the selection still has the header
    // that open read, and a read of what has gone finds nothing.
    const Bytes first = DiskBuilder().name("ONE").sectors(0, 1, 1).build();
    openImage(concat({first, DiskBuilder().name("TWO").sectors(0, 1, 1).build()}));
    ASSERT_EQ(image.diskCount(), 2);
    std::filesystem::resize_file(imagePath(), first.size() + 100);

    EXPECT_TRUE(image.selectDisk(1));
    EXPECT_EQ(image.currentDiskOffset(), static_cast<std::int32_t>(first.size()));
    EXPECT_STREQ(image.diskName(), "TWO");
    Bytes buffer(256, 0xCC);
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), 0);
    EXPECT_EQ(buffer, Bytes(256, 0xCC));
    EXPECT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), 256);
    EXPECT_EQ(buffer, sectorPattern(0, 1));
}

// ---- Finding a track -------------------------------------------------------

TEST_F(D88ImageTest, TrackEntryRejectsBadIndexesAndOffsets)
{
    // Every track present, and a media type that would pass as an offset:
    // an index outside the table must reach neither.
    const auto everyTrack = [] {
        DiskBuilder disk;
        for (int track = 0; track < D88Image::trackCount; ++track) {
            disk.sectors(track, 1, 1);
        }
        return disk.mediaType(0x20);
    };
    const auto size = static_cast<std::uint32_t>(everyTrack().build().size());
    struct Case {
        const char* name;
        std::int32_t track;
        std::optional<std::uint32_t> offset;  // planted in the table for that track
    };
    const Case cases[] = {
        {"index -1", -1, std::nullopt},
        {"index 164", 164, std::nullopt},
        {"absent track", 1, std::nullopt},
        {"offset past the disk size", 1, size + 1},
        {"offset with the top bit set", 1, 0x80000010U},
        {"offset far past the disk size", 1, 0xFFFFFFF0U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk = everyTrack();
        if (c.offset) {
            disk.trackOffset(c.track, *c.offset);
        } else if (c.track >= 0 && c.track < D88Image::trackCount) {
            disk.trackOffset(c.track, 0);
        }
        selectOnly(disk);
        std::uint8_t buffer[256] = {};
        SectorHeader headers[4];
        EXPECT_EQ(image.trackOffsetAt(c.track), c.offset ? static_cast<std::int32_t>(*c.offset) : 0);
        EXPECT_EQ(image.readSector(c.track, 0, 0, 1, 1, buffer, 256), 0);
        EXPECT_EQ(image.readSector(c.track, c.track / 2, c.track % 2, 1, 1, buffer, 256), 0);
        EXPECT_EQ(image.listSectorIds(c.track, buffer, 256), 0);
        EXPECT_EQ(image.listSectorHeaders(c.track, headers, 4), 0);
        EXPECT_EQ(buffer[0], 0);
    }
}

TEST_F(D88ImageTest, TrackAtTheDiskSizeReadsWhatFollowsTheDisk)
{
    // Track 2 points at the end of the first disk, so the next disk's first
    // 16 header bytes are read as a sector header: "AB" is C 'A', H 'B'.
    const Bytes first = DiskBuilder().sectors(0, 1, 1).build();
    const auto size = static_cast<std::uint32_t>(first.size());
    Bytes nameBytes = {'A', 'B', 1, 1, 1, 0};
    const Bytes second = DiskBuilder().rawName(nameBytes).build();
    openImage(concat({DiskBuilder().sectors(0, 1, 1).trackOffset(2, size).build(), second}));
    ASSERT_TRUE(image.selectDisk(0));

    std::uint8_t ids[8] = {};
    EXPECT_EQ(image.listSectorIds(2, ids, 8), 4);
    EXPECT_EQ(prefix(ids, 4), (Bytes{'A', 'B', 1, 1}));
}

TEST_F(D88ImageTest, SectorsPastTwoGiBAreRead)
{
    // The second disk starts just below 2 GiB and its track 0 lies 1.75 GiB
    // into it, beyond what a 32-bit signed file offset (long on Windows) can
    // reach. The file is sparse: only the two headers and the track are
    // written.
    constexpr std::int64_t secondDisk = 0x7FFFFFF0;
    constexpr std::uint32_t trackStart = 0x70000000;
    const Bytes laidOut = DiskBuilder().sectors(0, 1, 2).build();
    const Bytes header = DiskBuilder().sectors(0, 1, 2).trackOffset(0, trackStart).diskSize(0x7FFFFFFF).build();
    const Bytes first = DiskBuilder().diskSize(static_cast<std::uint32_t>(secondDisk)).build();
    openSparse({{0, first},
                {secondDisk, Bytes(header.begin(), header.begin() + 688)},
                {secondDisk + trackStart, Bytes(laidOut.begin() + 688, laidOut.end())}});
    if (IsSkipped()) {
        return;
    }
    ASSERT_EQ(image.diskCount(), 2);
    ASSERT_TRUE(image.selectDisk(1));
    EXPECT_EQ(image.currentDiskOffset(), secondDisk);

    Bytes sector(256);
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, sector.data(), 256), 256);
    EXPECT_EQ(sector, sectorPattern(0, 2));
    Bytes run(512);
    EXPECT_EQ(image.readRun(0, 0, 0, 1, 1, run.data(), 512), 512);
    EXPECT_EQ(run, runPattern(0, 1, 2));
}

TEST_F(D88ImageTest, DiskAtTheLastSignedOffsetIsKeptAndNoneBeyond)
{
    // The first disk is 2^31 - 1 bytes long, so the second starts at the
    // last offset the directory can hold; the third would start past it.
    constexpr std::int64_t last = 0x7FFFFFFF;
    const Bytes second = DiskBuilder().bootSector(0x7F).build();
    openSparse({{0, DiskBuilder().diskSize(static_cast<std::uint32_t>(last)).build()},
                {last, second},
                {last + static_cast<std::int64_t>(second.size()), DiskBuilder().bootSector(0x7F).build()}});
    if (IsSkipped()) {
        return;
    }
    ASSERT_EQ(image.diskCount(), 2);
    EXPECT_EQ(image.diskOffsetAt(1), last);
    ASSERT_TRUE(image.selectDisk(1));
    std::uint8_t boot[256] = {};
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, boot, 256), 256);
    EXPECT_EQ(boot[0], 0x7F);
}

TEST_F(D88ImageTest, TrackPastFourGiBDoesNotWrapBackIntoTheFile)
{
    // The second disk starts at 2^31 - 1 and claims 2^31 + 1 bytes, so its
    // track offset 2^31 + 1 passes the size test and names file position
    // 2^32: past the end of the file, not position 0 of it.
    constexpr std::int64_t secondDisk = 0x7FFFFFFF;
    constexpr std::uint32_t trackStart = 0x80000001U;
    const Bytes header = DiskBuilder().sectors(0, 1, 1).trackOffset(0, trackStart).diskSize(trackStart).build();
    openSparse({{0, DiskBuilder().sectors(0, 1, 1).diskSize(static_cast<std::uint32_t>(secondDisk)).build()},
                {secondDisk, Bytes(header.begin(), header.begin() + 688)}});
    if (IsSkipped()) {
        return;
    }
    ASSERT_GE(image.diskCount(), 2);
    ASSERT_EQ(image.diskOffsetAt(1), secondDisk);
    ASSERT_TRUE(image.selectDisk(1));
    std::uint8_t buffer[256] = {};
    EXPECT_EQ(image.listSectorIds(0, buffer, 256), 0);
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
}

// ---- Reading one sector ----------------------------------------------------

TEST_F(D88ImageTest, ReadSectorFindsByIdentificationInAnyOrder)
{
    DiskBuilder disk;
    for (int r : {9, 3, 16, 1, 12}) {
        disk.sector(4, sectorPlan(2, 0, static_cast<std::uint8_t>(r), 1, sectorPattern(4, r)));
    }
    selectOnly(disk);
    for (int r : {1, 3, 9, 12, 16}) {
        SCOPED_TRACE(r);
        std::uint8_t buffer[256] = {};
        ASSERT_EQ(image.readSector(4, 2, 0, r, 1, buffer, 256), 256);
        EXPECT_EQ(prefix(buffer, 256), sectorPattern(4, r));
    }
}

TEST_F(D88ImageTest, ReadSectorMatchesAllFourIdentificationBytes)
{
    selectOnly(DiskBuilder().sector(0, sectorPlan(1, 0, 5, 1, filled(256, 0xAA))));
    struct Case {
        const char* name;
        std::int32_t c, h, r, n;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"exact", 1, 0, 5, 1, 256},     {"other C", 0, 0, 5, 1, 0},   {"other H", 1, 1, 5, 1, 0},
        {"other R", 1, 0, 6, 1, 0},     {"other N", 1, 0, 5, 0, 0},   {"C beyond a byte", 257, 0, 5, 1, 0},
        {"negative R", 1, 0, -251, 1, 0},
        // After the exact search has remembered the header: an R past a
        // byte whose ninth bit would stand where N's first does.
        {"R beyond a byte, as if it held N", 1, 0, 5 + 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t buffer[256] = {};
        EXPECT_EQ(image.readSector(0, c.c, c.h, c.r, c.n, buffer, 256), c.expected);
        EXPECT_EQ(buffer[0], c.expected ? 0xAA : 0);
    }
}

TEST_F(D88ImageTest, IdentificationOf255IsFoundAgainFromTheRememberedHeaders)
{
    // Each field at its largest, 255, and all four at once, each sector
    // searched twice in a row: the second search goes through the
    // remembered headers, and finds its sector there, not the later one with
    // the same identification, nor none.
    struct Case {
        const char* name;
        std::uint8_t c, h, r, n;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"R 255", 0, 0, 255, 1, 0x21},
        {"C 255", 255, 0, 1, 1, 0x22},
        {"H 255", 0, 255, 1, 1, 0x23},
        {"N 255", 0, 0, 1, 255, 0x24},
        {"all four 255", 255, 255, 255, 255, 0x25},
    };
    DiskBuilder disk;
    for (const Case& c : cases) {
        disk.sector(0, sectorPlan(c.c, c.h, c.r, c.n, filled(256, c.value)));
    }
    for (const Case& c : cases) {
        disk.sector(0, sectorPlan(c.c, c.h, c.r, c.n, filled(256, 0x66)));
    }
    selectOnly(disk);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (int search = 0; search < 2; ++search) {
                SCOPED_TRACE(search);
                Bytes buffer(256, 0xCC);
                EXPECT_EQ(image.readSector(0, c.c, c.h, c.r, c.n, buffer.data(), 256), 256);
                EXPECT_EQ(buffer, filled(256, c.value));
            }
        }
    }
}

TEST_F(D88ImageTest, SearchCoversExactlyTheTracksSectorCount)
{
    // Sixteen headers that say 16, then a 17th sector that a search must not
    // reach.
    DiskBuilder disk;
    for (int r = 1; r <= 17; ++r) {
        SectorPlan plan = sectorPlan(3, 0, static_cast<std::uint8_t>(r), 1, sectorPattern(6, r));
        plan.sectorCount = 16;
        disk.sector(6, plan);
    }
    selectOnly(disk);

    std::uint8_t buffer[256] = {};
    EXPECT_EQ(image.readSector(6, 3, 0, 16, 1, buffer, 256), 256);
    EXPECT_EQ(prefix(buffer, 256), sectorPattern(6, 16));
    std::uint8_t untouched[256] = {};
    EXPECT_EQ(image.readSector(6, 3, 0, 17, 1, untouched, 256), 0);
    EXPECT_EQ(untouched[0], 0);
    EXPECT_EQ(image.readSector(6, 3, 0, 18, 1, untouched, 256), 0);
}

TEST_F(D88ImageTest, LyingSectorCountReadsOnPastTheTrack)
{
    // Headers that claim 20 sectors in a track of 2: the search runs on into
    // the next track's sectors, which lie right behind.
    DiskBuilder disk;
    for (int r = 1; r <= 2; ++r) {
        SectorPlan plan = sectorPlan(0, 0, static_cast<std::uint8_t>(r), 1, sectorPattern(0, r));
        plan.sectorCount = 20;
        disk.sector(0, plan);
    }
    disk.sector(1, sectorPlan(0, 1, 1, 1, sectorPattern(1, 1)));
    selectOnly(disk);

    std::uint8_t buffer[256] = {};
    EXPECT_EQ(image.readSector(0, 0, 1, 1, 1, buffer, 256), 256);
    EXPECT_EQ(prefix(buffer, 256), sectorPattern(1, 1));
    std::uint8_t ids[64] = {};
    EXPECT_EQ(image.listSectorIds(0, ids, 64), 12);  // the third header says 1 sector: position 2 is past it
}

TEST_F(D88ImageTest, FirstOfTwoEqualIdentificationsIsRead)
{
    selectOnly(DiskBuilder()
                   .sector(0, sectorPlan(0, 0, 1, 1, filled(256, 0x11)))
                   .sector(0, sectorPlan(0, 0, 1, 1, filled(256, 0x22))));
    std::uint8_t buffer[256] = {};
    ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(buffer[255], 0x11);
}

TEST_F(D88ImageTest, ReadSectorCopiesTheSmallerOfDataSizeAndMaximum)
{
    selectOnly(DiskBuilder()
                   .sector(0, sectorPlan(0, 0, 1, 1, sectorPattern(0, 1)))
                   .sector(0, sectorPlan(0, 0, 2, 1, sectorPattern(0, 2, 128)))
                   .sector(0, sectorPlan(0, 0, 3, 1, Bytes{})));
    struct Case {
        const char* name;
        std::int32_t r, maximum, expected;
    };
    const Case cases[] = {
        {"256 of 256", 1, 256, 256}, {"100 of 256", 1, 100, 100}, {"128 of 128", 2, 256, 128},
        {"maximum 0", 1, 0, 0},      {"data size 0", 3, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(300, 0xCC);
        EXPECT_EQ(image.readSector(0, 0, 0, c.r, 1, buffer.data(), c.maximum), c.expected);
        const Bytes expected = sectorPattern(0, c.r, c.expected);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.expected), expected);
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.expected)], 0xCC);
    }
}

TEST_F(D88ImageTest, SectorCountZeroEndsTheSearchButNotTheListing)
{
    SectorPlan zero = sectorPlan(0, 0, 1, 1, filled(256, 0x55));
    zero.sectorCount = 0;
    SectorPlan second = sectorPlan(0, 0, 2, 1, filled(256, 0x66));
    second.sectorCount = 2;
    selectOnly(DiskBuilder().sector(0, zero).sector(0, second));

    std::uint8_t buffer[256] = {};
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer, 256), 0);
    EXPECT_EQ(buffer[0], 0);

    std::uint8_t ids[64] = {};
    EXPECT_EQ(image.listSectorIds(0, ids, 64), 8);
    EXPECT_EQ(prefix(ids, 8), (Bytes{0, 0, 1, 1, 0, 0, 2, 1}));
}

TEST_F(D88ImageTest, ImageCutShortCountsOnlyTheBytesThatArrived)
{
    const Bytes whole = DiskBuilder().sectors(0, 1, 2).build();
    // Sector 2's header starts at 0x2B0 + 16 + 256; its data 16 bytes later.
    const std::size_t secondData = 0x2B0 + 16 + 256 + 16;
    struct Case {
        const char* name;
        std::size_t keep;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"inside the data", secondData + 100, 100},
        {"right after the header", secondData, 0},
        {"inside the header", secondData - 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep)));
        ASSERT_TRUE(image.selectDisk(0));
        Bytes buffer(256, 0xCC);
        EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer.data(), 256), c.expected);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.expected), sectorPattern(0, 2, c.expected));
        EXPECT_EQ(buffer[255], 0xCC);
        std::uint8_t ids[64];
        EXPECT_EQ(image.listSectorIds(0, ids, 64), c.keep >= secondData ? 8 : 4);
    }
}

// A sector by its place in the listing: each of two equal headers, one
// past a header that ends a search, one the image cuts short, none past
// the listing's end or at a negative place.
TEST_F(D88ImageTest, ReadListedSectorReachesEveryHeaderOfTheListing)
{
    SectorPlan zero = sectorPlan(0, 0, 3, 1, filled(256, 0x33));
    zero.sectorCount = 0;
    const Bytes whole = DiskBuilder()
                            .sector(0, sectorPlan(0, 0, 1, 1, filled(256, 0x11)))
                            .sector(0, sectorPlan(0, 0, 1, 1, filled(256, 0x22)))
                            .sector(0, zero)
                            .sector(0, sectorPlan(0, 0, 4, 0, filled(128, 0x44)))
                            .build();
    // The last sector's data starts after three sectors of 256 bytes.
    const std::size_t lastData = 0x2B0 + 3 * (16 + 256) + 16;
    struct Case {
        const char* name;
        std::size_t keep;
        std::int32_t index, maximum, expected;
        std::uint8_t r, fill;
        ReadOutcome::Stop stop;
    };
    using Stop = ReadOutcome::Stop;
    const Case cases[] = {
        {"the first of two equal headers", whole.size(), 0, 300, 256, 1, 0x11, Stop::none},
        {"the second of two equal headers", whole.size(), 1, 300, 256, 1, 0x22, Stop::none},
        {"past a header of 0 sectors", whole.size(), 2, 300, 256, 3, 0x33, Stop::none},
        {"its data size, not the maximum", whole.size(), 3, 300, 128, 4, 0x44, Stop::none},
        {"the maximum, not its data size", whole.size(), 0, 100, 100, 1, 0x11, Stop::none},
        {"what the image holds of it", lastData + 50, 3, 300, 50, 4, 0x44, Stop::sectorShort},
        {"past the listing's end", whole.size(), 4, 300, 0, 0xEE, 0, Stop::sectorMissing},
        {"a negative place", whole.size(), -1, 300, 0, 0xEE, 0, Stop::sectorMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep)));
        ASSERT_TRUE(image.selectDisk(0));
        Bytes buffer(300, 0xCC);
        SectorHeader header;
        header.r = 0xEE;
        const ReadOutcome read = image.readListedSector(0, c.index, header, buffer.data(), c.maximum);
        ASSERT_EQ(read.count, c.expected);
        EXPECT_EQ(header.r, c.r);
        EXPECT_EQ(read.stop, c.stop);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.expected), filled(static_cast<std::size_t>(c.expected), c.fill));
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.expected)], 0xCC);
    }
    // An absent track has no sectors.
    SectorHeader header;
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(image.readListedSector(1, 0, header, buffer, 16).stop, ReadOutcome::Stop::trackAbsent);
}

// ---- Reading a run ---------------------------------------------------------

// The sectors of a run in order, as they should land in the buffer.
Bytes expectedRun(const std::vector<std::pair<int, int>>& trackAndSector)
{
    Bytes out;
    for (auto [track, r] : trackAndSector) {
        const Bytes part = sectorPattern(track, r);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST_F(D88ImageTest, ReadRunStepsToNextTrackAfterLastSector)
{
    selectOnly(DiskBuilder().sectors(28, 1, 16).sectors(29, 1, 16).sectors(30, 1, 16));

    Bytes buffer(4608 + 1, 0xCC);
    EXPECT_EQ(image.readRun(29, 14, 1, 11, 1, buffer.data(), 4608), 4608);
    std::vector<std::pair<int, int>> sectors;
    for (int r = 11; r <= 16; ++r) {
        sectors.emplace_back(29, r);
    }
    for (int r = 1; r <= 12; ++r) {
        sectors.emplace_back(30, r);
    }
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), expectedRun(sectors));
    EXPECT_EQ(buffer.back(), 0xCC);

    Bytes pair(512);
    EXPECT_EQ(image.readRun(28, 14, 0, 16, 1, pair.data(), 512), 512);
    EXPECT_EQ(pair, expectedRun({{28, 16}, {29, 1}}));
}

TEST_F(D88ImageTest, ReadRunFollowsTheSectorRange)
{
    selectOnly(DiskBuilder().sectors(2, 1, 16).sectors(3, 1, 16));
    image.setSectorRange(5, 10);
    Bytes buffer(std::size_t{3} * 256);
    EXPECT_EQ(image.readRun(2, 1, 0, 9, 1, buffer.data(), 3 * 256), 3 * 256);
    EXPECT_EQ(buffer, expectedRun({{2, 9}, {2, 10}, {3, 5}}));
}

TEST_F(D88ImageTest, ReadRunShortensOnlyTheLastChunk)
{
    selectOnly(DiskBuilder().sectors(0, 1, 2));
    Bytes buffer(512, 0xCC);
    EXPECT_EQ(image.readRun(0, 0, 0, 1, 1, buffer.data(), 300), 300);
    Bytes expected = expectedRun({{0, 1}, {0, 2}});
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 300), Bytes(expected.begin(), expected.begin() + 300));
    EXPECT_EQ(buffer[300], 0xCC);
}

TEST_F(D88ImageTest, ReadRunEndsAtTheFirstChunkItCannotReadWhole)
{
    DiskBuilder disk;
    disk.sectors(0, 1, 2).sector(0, sectorPlan(0, 0, 3, 1, sectorPattern(0, 3, 128))).sectors(0, 4, 4);
    selectOnly(disk);
    Bytes buffer(1024, 0xCC);
    EXPECT_EQ(image.readRun(0, 0, 0, 1, 1, buffer.data(), 1024), 512);
    EXPECT_EQ(Bytes(buffer.begin() + 512, buffer.begin() + 640), sectorPattern(0, 3, 128));
    EXPECT_EQ(buffer[640], 0xCC);
}

TEST_F(D88ImageTest, ReadRunResults)
{
    DiskBuilder disk;
    disk.sectors(0, 1, 16).sectors(163, 15, 16);
    disk.sector(0, sectorPlan(0, 0, 17, 1, sectorPattern(0, 17)));
    disk.sector(0, sectorPlan(0, 0, 18, 1, sectorPattern(0, 18)));
    selectOnly(disk);

    struct Case {
        const char* name;
        std::int32_t track, c, h, r, n, length, expected;
    };
    const Case cases[] = {
        {"length 0 reads nothing", 0, 0, 0, 1, 1, 0, 0},
        {"negative length", 0, 0, 0, 1, 1, -5, 0},
        {"first sector missing", 0, 0, 0, 19, 1, 256, 0},
        {"past track 163", 163, 81, 1, 15, 1, 4 * 256, 2 * 256},
        {"above the range never wraps", 0, 0, 0, 17, 1, 4 * 256, 2 * 256},
        {"size code 0 matches no N 1 sector", 0, 0, 0, 1, 0, 256, 0},
        {"size code 24", 0, 0, 0, 1, 24, 256, 0},
        {"size code 255", 0, 0, 0, 1, 255, 256, 0},
        {"negative size code", 0, 0, 0, 1, -1, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(4096, 0xCC);
        EXPECT_EQ(image.readRun(c.track, c.c, c.h, c.r, c.n, buffer.data(), c.length), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(buffer[0], 0xCC);
        }
    }
}

TEST_F(D88ImageTest, ReadRunWithSizeCodeZeroReads128ByteSectors)
{
    DiskBuilder disk;
    for (std::uint8_t r = 1; r <= 3; ++r) {
        disk.sector(0, sectorPlan(0, 0, r, 0, sectorPattern(0, r, 128)));
    }
    selectOnly(disk);
    Bytes buffer(384);
    EXPECT_EQ(image.readRun(0, 0, 0, 1, 0, buffer.data(), 384), 384);
    EXPECT_EQ(buffer, concat({sectorPattern(0, 1, 128), sectorPattern(0, 2, 128), sectorPattern(0, 3, 128)}));
}

TEST_F(D88ImageTest, ReadRunWithLargeSizeCodeTakesOnePieceOfEachSector)
{
    // N 23 asks for 1 GiB chunks; a short length gives one short chunk.
    selectOnly(DiskBuilder().sector(0, sectorPlan(0, 0, 1, 23, sectorPattern(0, 1))));
    Bytes buffer(100);
    EXPECT_EQ(image.readRun(0, 0, 0, 1, 23, buffer.data(), 100), 100);
    EXPECT_EQ(buffer, sectorPattern(0, 1, 100));
}

// ---- Where and why a read stopped ------------------------------------------

// A read of the outcome table: a run from `start` (or one sector there) of
// `length` bytes, with size code 1 and d88cut's sector range unless the row
// says otherwise.
struct OutcomeRead {
    bool run = true;
    SectorPosition start;
    std::int32_t length = 0;
    std::int32_t n = 1;
    std::int32_t firstSector = 1;
    std::int32_t lastSector = 16;

    OutcomeRead sizeCode(std::int32_t code) const
    {
        OutcomeRead read = *this;
        read.n = code;
        return read;
    }
    OutcomeRead sectorRange(std::int32_t first, std::int32_t last) const
    {
        OutcomeRead read = *this;
        read.firstSector = first;
        read.lastSector = last;
        return read;
    }
};

OutcomeRead runFrom(SectorPosition start, std::int32_t length)
{
    OutcomeRead read;
    read.start = start;
    read.length = length;
    return read;
}

OutcomeRead sectorAt(SectorPosition start, std::int32_t maximum)
{
    OutcomeRead read = runFrom(start, maximum);
    read.run = false;
    return read;
}

// What the reader should say of a read, each value set by its name.
struct SaidOutcome {
    ReadOutcome outcome;

    SaidOutcome stoppedBy(ReadOutcome::Stop stop) const
    {
        SaidOutcome said = *this;
        said.outcome.stop = stop;
        return said;
    }
    // The sector that stopped the read: {track, C, H, R}.
    SaidOutcome at(SectorPosition position) const
    {
        SaidOutcome said = *this;
        said.outcome.at = position;
        return said;
    }
    SaidOutcome got(std::int32_t bytes) const
    {
        SaidOutcome said = *this;
        said.outcome.got = bytes;
        return said;
    }
    SaidOutcome wanted(std::int32_t bytes) const
    {
        SaidOutcome said = *this;
        said.outcome.wanted = bytes;
        return said;
    }
    SaidOutcome trackOffset(std::uint32_t offset) const
    {
        SaidOutcome said = *this;
        said.outcome.trackOffset = offset;
        return said;
    }
};

SaidOutcome delivers(std::int32_t count)
{
    SaidOutcome said;
    said.outcome.count = count;
    return said;
}

// The reader tells where and why a run or a sector read stopped, from the
// very read whose count it returns.
TEST_F(D88ImageTest, ReadOutcomeSaysWhereAndWhyAReadStopped)
{
    using Stop = ReadOutcome::Stop;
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
    DiskBuilder ranged;
    ranged.sectors(2, 5, 10).sectors(3, 5, 5);
    struct Case {
        const char* name;
        const DiskBuilder& disk;
        OutcomeRead read;
        SaidOutcome said;
    };
    const Case cases[] = {
        {"a run to a missing first sector of the next track", mus01, runFrom({30, 15, 0, 13}, 1792),
         delivers(1024).stoppedBy(Stop::sectorMissing).at({31, 15, 1, 1}).got(0).wanted(256)},
        {"a run whose first sector is missing", mus01, runFrom({31, 15, 1, 1}, 512),
         delivers(0).stoppedBy(Stop::sectorMissing).at({31, 15, 1, 1}).got(0).wanted(256)},
        {"a run to a short sector", shortSector, runFrom({30, 15, 0, 13}, 1024),
         delivers(512).stoppedBy(Stop::sectorShort).at({30, 15, 0, 15}).got(100).wanted(256)},
        {"a run to a sector found without data", noData, runFrom({30, 15, 0, 13}, 512),
         delivers(256).stoppedBy(Stop::sectorMissing).at({30, 15, 0, 14}).got(0).wanted(256)},
        {"a run to an absent track", whole, runFrom({30, 15, 0, 16}, 512),
         delivers(256).stoppedBy(Stop::trackAbsent).at({31, 15, 1, 1})},
        {"a run to a track outside the disk", outside, runFrom({30, 15, 0, 16}, 512),
         delivers(256).stoppedBy(Stop::trackOutsideDisk).at({31, 15, 1, 1}).trackOffset(0x7FFFFF00)},
        {"a run past the track table", whole, runFrom({164, 82, 0, 1}, 256),
         delivers(0).stoppedBy(Stop::trackOutsideTable).at({164, 82, 0, 1})},
        {"a last chunk cut to what is left", shortSector, runFrom({30, 15, 0, 14}, 256 + 150),
         delivers(256).stoppedBy(Stop::sectorShort).at({30, 15, 0, 15}).got(100).wanted(150)},
        {"a whole run", whole, runFrom({29, 14, 1, 11}, 4608), delivers(4608)},
        {"another sector range", ranged, runFrom({2, 1, 0, 9}, 4 * 256).sectorRange(5, 10),
         delivers(3 * 256).stoppedBy(Stop::sectorMissing).at({3, 1, 1, 6}).got(0).wanted(256)},
        {"a size code out of range", whole, runFrom({29, 14, 1, 11}, 256).sizeCode(24),
         delivers(0).stoppedBy(Stop::sizeCode).at({29, 14, 1, 11})},
        {"a sector with fewer bytes than asked", shortSector, sectorAt({30, 15, 0, 15}, 256),
         delivers(100).stoppedBy(Stop::sectorShort).at({30, 15, 0, 15}).got(100).wanted(256)},
        {"a sector read whole", shortSector, sectorAt({30, 15, 0, 15}, 100), delivers(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectOnly(c.disk);
        const OutcomeRead& read = c.read;
        image.setSectorRange(read.firstSector, read.lastSector);
        Bytes buffer(static_cast<std::size_t>(read.length));
        const SectorPosition& s = read.start;
        const ReadOutcome outcome =
            read.run ? image.readRunOutcome(s.track, s.c, s.h, s.r, read.n, buffer.data(), read.length)
                     : image.readSectorOutcome(s.track, s.c, s.h, s.r, read.n, buffer.data(), read.length);
        const ReadOutcome& expected = c.said.outcome;
        EXPECT_EQ(outcome.count, expected.count);
        EXPECT_EQ(static_cast<int>(outcome.stop), static_cast<int>(expected.stop));
        if (expected.stop != Stop::none) {
            EXPECT_EQ(outcome.at.track, expected.at.track);
            EXPECT_EQ(outcome.at.c, expected.at.c);
            EXPECT_EQ(outcome.at.h, expected.at.h);
            EXPECT_EQ(outcome.at.r, expected.at.r);
        }
        if (expected.stop == Stop::sectorMissing || expected.stop == Stop::sectorShort) {
            EXPECT_EQ(outcome.got, expected.got);
            EXPECT_EQ(outcome.wanted, expected.wanted);
        }
        if (expected.stop == Stop::trackOutsideDisk) {
            EXPECT_EQ(outcome.trackOffset, expected.trackOffset);
        }
        // The count is the very result of the plain call.
        const std::int32_t plain =
            read.run ? image.readRun(s.track, s.c, s.h, s.r, read.n, buffer.data(), read.length)
                     : image.readSector(s.track, s.c, s.h, s.r, read.n, buffer.data(), read.length);
        EXPECT_EQ(plain, expected.count);
    }
}

// ---- Listing a track -------------------------------------------------------

TEST_F(D88ImageTest, ListSectorIdsStoresWholeEntriesUpToCapacity)
{
    selectOnly(DiskBuilder().sectors(5, 1, 16));
    struct Case {
        std::int32_t capacity, expected;
    };
    const Case cases[] = {{10, 8}, {64, 64}, {100, 64}, {4, 4}, {3, 0}, {0, 0}, {-4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        Bytes ids(100, 0xCC);
        EXPECT_EQ(image.listSectorIds(5, ids.data(), c.capacity), c.expected);
        for (std::int32_t i = 0; i < c.expected; i += 4) {
            EXPECT_EQ(prefix(ids.data() + i, 4), (Bytes{2, 1, static_cast<std::uint8_t>(i / 4 + 1), 1}));
        }
        EXPECT_EQ(ids[static_cast<std::size_t>(c.expected)], 0xCC);
    }
}

TEST_F(D88ImageTest, ListSectorHeadersWalksTheTrackAsTheIdListingDoes)
{
    // A lying sector count in the last header of track 4 carries the walk
    // into track 5 and on to the end of the file, and a count of 0 does not
    // stop it.
    SectorPlan lying = sectorPlan(2, 0, 3, 2, sectorPattern(4, 3, 128));
    lying.sectorCount = 5;
    SectorPlan zero = sectorPlan(2, 0, 1, 1, sectorPattern(4, 1));
    zero.sectorCount = 0;
    DiskBuilder disk;
    disk.sector(4, zero).sectors(4, 2, 2).sector(4, lying).sectors(5, 1, 3);
    selectOnly(disk);

    SectorHeader headers[8];
    ASSERT_EQ(image.listSectorHeaders(4, headers, 8), 6);
    Bytes ids(32);
    ASSERT_EQ(image.listSectorIds(4, ids.data(), 32), 24);
    const std::uint16_t counts[] = {0, 3, 5, 3, 3, 3};
    const std::uint16_t sizes[] = {256, 256, 128, 256, 256, 256};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const SectorHeader& header = headers[i];
        EXPECT_EQ(prefix(ids.data() + std::ptrdiff_t{4} * i, 4), (Bytes{header.c, header.h, header.r, header.n}));
        EXPECT_EQ(header.sectorCount, counts[i]);
        EXPECT_EQ(header.dataSize, sizes[i]);
    }
    EXPECT_EQ(headers[2].n, 2);
    EXPECT_EQ(headers[4].r, 2);

    EXPECT_EQ(image.listSectorHeaders(4, headers, 2), 2);
    EXPECT_EQ(image.listSectorHeaders(4, headers, 0), 0);
    EXPECT_EQ(image.listSectorHeaders(6, headers, 8), 0);
}

// Bytes 6 to 8 of each header keep their values, whatever they are, also
// inside a run of headers alike but for them, which the reader remembers as
// runs of equal headers.
TEST_F(D88ImageTest, ListedHeadersKeepTheirMarks)
{
    struct Marks {
        std::uint8_t density;
        std::uint8_t deleted;
        std::uint8_t status;
    };
    const Marks marks[] = {{0x00, 0x00, 0x00}, {0x40, 0x00, 0x00}, {0x00, 0x10, 0x00}, {0x00, 0x00, 0xB0},
                           {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}};
    DiskBuilder disk;
    for (const Marks& m : marks) {
        // The same identification each time: only the marks tell them apart.
        SectorPlan plan = sectorPlan(0, 0, 1, 1, Bytes(256, 0));
        plan.density = m.density;
        plan.deleted = m.deleted;
        plan.status = m.status;
        disk.sector(0, plan);
    }
    selectOnly(disk);
    Bytes sector(256);
    ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, sector.data(), 256), 256);
    SectorHeader headers[8];
    ASSERT_EQ(image.listSectorHeaders(0, headers, 8), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(headers[i].density, marks[i].density);
        EXPECT_EQ(headers[i].deleted, marks[i].deleted);
        EXPECT_EQ(headers[i].status, marks[i].status);
    }
    EXPECT_FALSE(headers[0].flagged());
    EXPECT_FALSE(headers[1].flagged());
    EXPECT_TRUE(headers[2].flagged());
    EXPECT_TRUE(headers[3].flagged());
}

// A run gives the header of each sector it reads whole, in run order, up to
// the capacity it is given, and counts them all; the sector that stops it is
// not among them, nor is one read short.
TEST_F(D88ImageTest, RunGivesTheHeadersOfTheSectorsItCopied)
{
    DiskBuilder disk;
    disk.sectors(0, 15, 16).sectors(1, 1, 2);
    disk.changeSector(0, 16, [](SectorPlan& plan) { plan.status = 0xB0; });
    disk.changeSector(1, 1, [](SectorPlan& plan) { plan.deleted = 0x10; });
    disk.changeSector(1, 2, [](SectorPlan& plan) { plan.data.resize(128); });
    selectOnly(disk);
    image.setSectorRange(1, 16);
    std::vector<std::uint8_t> buffer(1024);
    struct Case {
        const char* name;
        std::int32_t length;
        std::int32_t capacity;
        std::int32_t count;
        std::int32_t stored;
    };
    const Case cases[] = {
        {"to the short sector", 1024, 8, 3, 3},
        {"a chunk shorter than a sector", 300, 8, 2, 2},
        {"less room than sectors", 1024, 2, 3, 2},
        {"no room", 1024, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectorHeader copied[8];
        RunHeaders run;
        run.headers = copied;
        run.capacity = c.capacity;
        const ReadOutcome outcome = image.readRunOutcome(0, 0, 0, 15, 1, buffer.data(), c.length, run);
        EXPECT_EQ(run.count, c.count);
        const std::uint8_t rs[] = {15, 16, 1};
        for (std::int32_t i = 0; i < c.stored; ++i) {
            EXPECT_EQ(copied[i].r, rs[i]) << i;
        }
        // Nothing is stored past the capacity.
        EXPECT_EQ(copied[c.stored].r, 0);
        if (c.stored == 3) {
            EXPECT_EQ(copied[1].status, 0xB0);
            EXPECT_EQ(copied[2].deleted, 0x10);
            EXPECT_EQ(outcome.stop, ReadOutcome::Stop::sectorShort);
        }
    }
}

TEST_F(D88ImageTest, DiskHeaderGivesItsWriteProtectAndReservedBytes)
{
    openImage(concat({DiskBuilder().writeProtect(0x10).reserved({1, 2, 3, 4, 5, 6, 7, 8, 9}).build(),
                      DiskBuilder().mediaType(0x20).build()}));
    EXPECT_EQ(image.currentDiskHeader(), nullptr);
    ASSERT_TRUE(image.selectDisk(0));
    const std::uint8_t* header = image.currentDiskHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(DiskHeader::writeProtect(header), 0x10);
    EXPECT_EQ(prefix(header + DiskHeader::reservedAt, 9), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(image.selectDisk(1));
    EXPECT_EQ(DiskHeader::writeProtect(image.currentDiskHeader()), 0);
    EXPECT_EQ(DiskHeader::mediaType(image.currentDiskHeader()), 0x20);
    EXPECT_FALSE(image.selectDisk(2));
    EXPECT_EQ(image.currentDiskHeader(), nullptr);
}

// The image's bytes read straight, at any position up to the end.
TEST_F(D88ImageTest, ImageBytesReadUpToTheEnd)
{
    const Bytes bytes = DiskBuilder().bootSector(0x7F).build();
    openImage(bytes);
    Bytes part(100, 0xCC);
    EXPECT_EQ(image.readImageBytes(0, part.data(), 100).count, 100);
    EXPECT_EQ(part, Bytes(bytes.begin(), bytes.begin() + 100));
    const auto size = static_cast<std::int64_t>(bytes.size());
    EXPECT_EQ(image.readImageBytes(size - 10, part.data(), 100).count, 10);
    EXPECT_EQ(prefix(part.data(), 10), Bytes(bytes.end() - 10, bytes.end()));
    EXPECT_EQ(image.readImageBytes(size, part.data(), 100).count, 0);
    EXPECT_EQ(image.readImageBytes(-1, part.data(), 100).count, 0);
    (void)image.open(nullptr);
    EXPECT_EQ(image.readImageBytes(0, part.data(), 100).count, 0);
}

// ---- The track window -----------------------------------------------------

// Bytes that never repeat at a short distance, so that data copied from a
// wrong place in the file cannot look right.
Bytes noise(std::size_t size, std::uint32_t seed)
{
    Bytes out(size);
    std::uint32_t state = seed * 2654435761U + 1;
    for (std::uint8_t& byte : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

// Appends bytes to a file that the reader may hold open.
void append(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::app);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(stream.good());
}

// Writes bytes over the start of a file that the reader may hold open,
// without cutting it.
void overwrite(const std::filesystem::path& path, const Bytes& bytes)
{
    std::fstream stream(path, std::ios::binary | std::ios::in | std::ios::out);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(stream.good());
}

TEST_F(D88ImageTest, SectorLargerThanTheWindowIsReadWholeOrShort)
{
    // R 1 holds 20,000 bytes, more than the window; R 2 follows it, so its
    // header lies farther from the track's first header than the window
    // reaches.
    constexpr std::size_t bigSize = 20000;
    static_assert(bigSize > D88Image::windowSize);
    const Bytes big = noise(bigSize, 1);
    const Bytes after = noise(256, 2);
    const Bytes whole =
        DiskBuilder().sector(0, sectorPlan(0, 0, 1, 7, big)).sector(0, sectorPlan(0, 0, 2, 1, after)).build();
    const std::size_t bigData = 0x2B0 + 16;

    struct Case {
        const char* name;
        std::size_t keep;      // bytes of the image file
        std::int32_t bigRead;  // what a read of R 1 gives
        std::int32_t afterRead;
    };
    const Case cases[] = {
        {"whole image", whole.size(), 20000, 256},
        {"ends inside R 1, past the window", bigData + 18000, 18000, 0},
        {"ends inside R 1, within the window", bigData + 1000, 1000, 0},
        {"ends inside R 2's data", whole.size() - 56, 20000, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep)));
        ASSERT_TRUE(image.selectDisk(0));
        // Read R 2 first, then R 1 whole and in part, then R 2 again, so that
        // each read finds the window where the one before left it.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            Bytes buffer(300, 0xCC);
            EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer.data(), 256), c.afterRead);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.afterRead),
                      prefix(after.data(), static_cast<std::size_t>(c.afterRead)));
            EXPECT_EQ(buffer[static_cast<std::size_t>(c.afterRead)], 0xCC);

            Bytes large(bigSize + 1, 0xCC);
            EXPECT_EQ(image.readSector(0, 0, 0, 1, 7, large.data(), 20000), c.bigRead);
            EXPECT_EQ(Bytes(large.begin(), large.begin() + c.bigRead),
                      prefix(big.data(), static_cast<std::size_t>(c.bigRead)));
            EXPECT_EQ(large[static_cast<std::size_t>(c.bigRead)], 0xCC);
            EXPECT_EQ(large.back(), 0xCC);
            EXPECT_EQ(image.readSector(0, 0, 0, 1, 7, large.data(), 300), std::min(c.bigRead, 300));
        }
        std::uint8_t ids[16] = {};
        EXPECT_EQ(image.listSectorIds(0, ids, 16), c.keep >= bigData + bigSize + 16 ? 8 : 4);
    }
}

TEST_F(D88ImageTest, HeadersAndDataAcrossTheWindowsEndAreReadWhole)
{
    // R 1's data size puts R 2's header or data across the end of a window
    // that starts at the track's first header: header 2 begins at
    // 16 + size, its data 16 bytes later.
    struct Case {
        const char* name;
        std::uint16_t firstSize;
    };
    const Case cases[] = {
        {"header 2 ends at the window's end", 16352},
        {"header 2 ends one byte past it", 16353},
        {"header 2 begins 4 bytes before it", 16364},
        {"header 2 begins at it", 16368},
        {"data 2 crosses it", 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes first = noise(c.firstSize, 3);
        const Bytes second = noise(1000, 4);
        const Bytes third = noise(256, 5);
        selectOnly(DiskBuilder()
                       .sector(0, sectorPlan(0, 0, 1, 7, first))
                       .sector(0, sectorPlan(0, 0, 2, 2, second))
                       .sector(0, sectorPlan(0, 0, 3, 1, third))
                       .sectors(1, 1, 1));
        for (int r : {3, 2, 1, 3}) {
            SCOPED_TRACE(r);
            const Bytes& expected = r == 1 ? first : r == 2 ? second : third;
            const std::int32_t n = r == 1 ? 7 : r == 2 ? 2 : 1;
            Bytes buffer(expected.size() + 1, 0xCC);
            ASSERT_EQ(image.readSector(0, 0, 0, r, n, buffer.data(), static_cast<std::int32_t>(expected.size())),
                      static_cast<std::int32_t>(expected.size()));
            EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), expected);
            EXPECT_EQ(buffer.back(), 0xCC);
        }
        std::uint8_t ids[16] = {};
        ASSERT_EQ(image.listSectorIds(0, ids, 16), 12);
        EXPECT_EQ(prefix(ids, 12), (Bytes{0, 0, 1, 7, 0, 0, 2, 2, 0, 0, 3, 1}));
        std::uint8_t next[256] = {};
        EXPECT_EQ(image.readSector(1, 0, 1, 1, 1, next, 256), 256);
        EXPECT_EQ(prefix(next, 256), sectorPattern(1, 1));
    }
}

TEST_F(D88ImageTest, ReadRunOverATrackLongerThanTheWindow)
{
    // 70 sectors of 256 bytes: 19,040 bytes of track, so the run's later
    // chunks find their headers beyond the window's reach from the start.
    DiskBuilder disk;
    Bytes expected;
    for (int r = 1; r <= 70; ++r) {
        const Bytes data = noise(256, static_cast<std::uint32_t>(100 + r));
        disk.sector(0, sectorPlan(0, 0, static_cast<std::uint8_t>(r), 1, data));
        expected.insert(expected.end(), data.begin(), data.end());
    }
    disk.sector(1, sectorPlan(0, 1, 1, 1, noise(256, 200)));
    selectOnly(disk);
    image.setSectorRange(1, 70);

    Bytes buffer(expected.size() + 256, 0xCC);
    ASSERT_EQ(image.readRun(0, 0, 0, 1, 1, buffer.data(), 71 * 256), 71 * 256);
    const auto trackEnd = buffer.begin() + static_cast<std::ptrdiff_t>(expected.size());
    EXPECT_EQ(Bytes(buffer.begin(), trackEnd), expected);
    EXPECT_EQ(Bytes(trackEnd, buffer.end()), noise(256, 200));
}

TEST_F(D88ImageTest, SectorWhoseDataRunsPastItsTracksEndIsReadWhole)
{
    // Track 1 begins inside the data of track 0's R 1: the tracks lie over
    // each other. R 1 is read, then R 3, which lies past the
    // window's reach, then R 1 again from the remembered headers: the window
    // then starts at R 1's data, and the fill takes all of it, not only the
    // bytes up to where track 1 begins.
    const Bytes first = noise(256, 6);
    const Bytes large = noise(20000, 7);
    const Bytes third = noise(256, 8);
    constexpr std::uint32_t firstData = 0x2B0 + 16;
    struct Case {
        const char* name;
        std::uint32_t nextTrack;  // where track 1 begins, from R 1's data on
    };
    const Case cases[] = {
        {"one byte into the data", 1},
        {"in the middle of the data", 128},
        {"one byte before the data's end", 255},
        {"right after the data", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectOnly(DiskBuilder()
                       .sector(0, sectorPlan(0, 0, 1, 1, first))
                       .sector(0, sectorPlan(0, 0, 2, 7, large))
                       .sector(0, sectorPlan(0, 0, 3, 1, third))
                       .trackOffset(1, firstData + c.nextTrack));
        ASSERT_EQ(image.trackEndOffset(0x2B0), firstData + c.nextTrack);
        for (int r : {1, 3, 1, 3}) {
            SCOPED_TRACE(r);
            const Bytes& expected = r == 1 ? first : third;
            Bytes buffer(257, 0xCC);
            EXPECT_EQ(image.readSector(0, 0, 0, r, 1, buffer.data(), 256), 256);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), expected);
            EXPECT_EQ(buffer.back(), 0xCC);
        }
    }
}

TEST_F(D88ImageTest, ReaderTakesTheFileAsLongAsItWasAtOpen)
{
    // The file ends inside R 2's data at open. Bytes appended later lie past
    // the size that open found, so the reads stay as they were; the next
    // open reads them.
    const Bytes whole = DiskBuilder().sectors(0, 1, 3).build();
    const std::size_t cut = 0x2B0 + 16 + 256 + 16 + 100;
    openImage(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    ASSERT_TRUE(image.selectDisk(0));
    Bytes buffer(256, 0xCC);
    ASSERT_EQ(image.readSector(0, 0, 0, 2, 1, buffer.data(), 256), 100);
    std::uint8_t ids[16] = {};
    ASSERT_EQ(image.listSectorIds(0, ids, 16), 8);

    append(imagePath(), Bytes(whole.begin() + static_cast<std::ptrdiff_t>(cut), whole.end()));
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer.data(), 256), 100);
    EXPECT_EQ(image.listSectorIds(0, ids, 16), 8);
    EXPECT_EQ(image.readSector(0, 0, 0, 3, 1, buffer.data(), 256), 0);

    ASSERT_TRUE(image.open(imagePath().string().c_str()));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.readSector(0, 0, 0, 2, 1, buffer.data(), 256), 256);
    EXPECT_EQ(buffer, sectorPattern(0, 2));
    EXPECT_EQ(image.listSectorIds(0, ids, 16), 12);
    EXPECT_EQ(image.readSector(0, 0, 0, 3, 1, buffer.data(), 256), 256);
    EXPECT_EQ(buffer, sectorPattern(0, 3));
}

TEST_F(D88ImageTest, OpenAndSelectDiskReadTheFileAgain)
{
    // The same layout with other data written over the file: a read after
    // open or selectDisk gives the new bytes, never the window's old ones.
    // open keeps the current disk's track table, so a read right after it
    // reaches the same track.
    const Bytes before = DiskBuilder().sector(0, sectorPlan(0, 0, 1, 1, filled(256, 0x11))).build();
    const Bytes after = DiskBuilder().sector(0, sectorPlan(0, 0, 1, 1, filled(256, 0x22))).build();
    for (const char* how : {"open", "selectDisk"}) {
        SCOPED_TRACE(how);
        openImage(before);
        ASSERT_TRUE(image.selectDisk(0));
        std::uint8_t buffer[256] = {};
        ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
        ASSERT_EQ(buffer[0], 0x11);

        overwrite(imagePath(), after);
        if (std::string(how) == "open") {
            ASSERT_TRUE(image.open(imagePath().string().c_str()));
        } else {
            ASSERT_TRUE(image.selectDisk(0));
        }
        EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
        EXPECT_EQ(buffer[0], 0x22);
        EXPECT_EQ(buffer[255], 0x22);
    }
}

// ---- How a run steps --------------------------------------------------------

TEST(NextInRun, StepsThroughTheSectorRangeAndOnToTheNextTrack)
{
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        SectorPosition at;
        std::int32_t first, last;
        SectorPosition expected;
    };
    const Case cases[] = {
        {"next R in the track", {29, 14, 1, 11}, 1, 16, {29, 14, 1, 12}},
        {"head 0 to head 1 of the cylinder", {28, 14, 0, 16}, 1, 16, {29, 14, 1, 1}},
        {"head 1 to head 0 of the next cylinder", {29, 14, 1, 16}, 1, 16, {30, 15, 0, 1}},
        {"any other head counts as head 1", {3, 1, 7, 16}, 1, 16, {4, 2, 0, 1}},
        {"R above the range never wraps", {0, 0, 0, 17}, 1, 16, {0, 0, 0, 18}},
        {"another range", {2, 1, 0, 10}, 5, 10, {3, 1, 1, 5}},
        {"R at the top stays", {0, 0, 0, top}, 1, 16, {0, 0, 0, top}},
        {"track and C at the top stay", {top, top, 1, 16}, 1, 16, {top, top, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SectorPosition at = nextInRun(c.at, c.first, c.last);
        EXPECT_EQ(at.track, c.expected.track);
        EXPECT_EQ(at.c, c.expected.c);
        EXPECT_EQ(at.h, c.expected.h);
        EXPECT_EQ(at.r, c.expected.r);
    }
}

}  // namespace

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// ---- Where a search stops, and the table's edges -----------------------------

// A search stops only at the header whose position is its own sector count
// less one: a later header of track 28 that says 4 (at position 9) stops
// nothing, while one that says 10 there does.
TEST_F(D88ImageTest, SearchStopsOnlyWhereAHeadersPositionIsItsOwnCount)
{
    struct Case {
        const char* name;
        std::uint16_t countAtPosition9;
        bool sector16Found;
    };
    const Case cases[] = {
        {"a count of 4 at position 9", 4, true},
        {"a count of 10 at position 9", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk;
        disk.sectors(28, 1, 16).changeSectors(28, [&c](SectorPlan& plan) {
            if (plan.r == 10) {
                plan.sectorCount = c.countAtPosition9;
            }
        });
        selectOnly(disk);
        std::uint8_t buffer[256] = {};
        EXPECT_EQ(image.readSector(28, 14, 0, 16, 1, buffer, 256), c.sector16Found ? 256 : 0);
        EXPECT_EQ(image.readSector(28, 14, 0, 10, 1, buffer, 256), 256);
        SectorHeader headers[20];
        EXPECT_EQ(image.listSectorHeaders(28, headers, 20), c.sector16Found ? 16 : 10);
    }
}

// Outside the table there is no track, also on a disk that does not start
// at the file's first byte.
TEST_F(D88ImageTest, TrackOffsetOutsideTheTableIsZero)
{
    openImage(concat({DiskBuilder().sectors(0, 1, 1).build(), DiskBuilder().sectors(0, 1, 1).build()}));
    ASSERT_TRUE(image.selectDisk(1));
    ASSERT_NE(image.currentDiskOffset(), 0);
    EXPECT_EQ(image.trackOffsetAt(-1), 0);
    EXPECT_EQ(image.trackOffsetAt(D88Image::trackCount), 0);
    EXPECT_EQ(image.trackOffsetAt(0), 0x2B0);
}

// The open tells a regular file from anything else, and waits for nothing:
// a FIFO that no program writes opens at once.
// A FIFO cannot be read at a position: open waits for its writer and reads
// it whole, so that its disks read as those of the same bytes in a file.
TEST_F(D88ImageTest, OpenTellsARegularFileAndReadsAFifoWhole)
{
    const Bytes bytes = DiskBuilder().bootSector(0x7F).build();
    openImage(bytes);
    EXPECT_TRUE(image.isRegularFile());
    ASSERT_TRUE(image.open(nullptr));
    EXPECT_FALSE(image.isRegularFile());
#ifndef _WIN32
    const std::filesystem::path fifo = dir.path() / "fifo.d88";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer comes after the open has begun to wait, and writes in
    // pieces smaller than the image.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream out(fifo, std::ios::binary);
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            out.write(reinterpret_cast<const char*>(bytes.data() + at),
                      static_cast<std::streamsize>(std::min<std::size_t>(1000, bytes.size() - at)));
            out.flush();
        }
    });
    const bool opened = image.open(fifo.string().c_str());
    writer.join();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(image.isRegularFile());
    EXPECT_EQ(image.imageSize(), static_cast<std::int64_t>(bytes.size()));
    ASSERT_EQ(image.diskCount(), 1);
    image.selectDisk(0);
    std::uint8_t boot[256] = {};
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, boot, 256), 256);
    EXPECT_EQ(boot[0], 0x7F);
#endif
}

}  // namespace
