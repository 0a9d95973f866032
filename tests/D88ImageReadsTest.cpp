// How the reader fetches its bytes: the reads it makes through its byte
// source, counted, and the results of the searches whose reads changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "d88/ByteSource.h"
#include "d88/D88Image.h"
#include "d88/FileSource.h"
#include "d88/MemorySource.h"
#include "rules/CutTable.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/SearchPastTrackEnd.h"

namespace {

// The image file, read through a source that counts the reads and the bytes
// they brought, and every read at or past the end.
class CountingSource final : public ByteSource {
public:
    bool open(const std::filesystem::path& path) { return file.open(path.string().c_str()); }
    std::int64_t size() const override { return file.size(); }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override
    {
        ++reads;
        if (position >= file.size()) {
            ++readsAtOrPastEnd;
        }
        const SourceRead arrived = file.readAt(position, destination, count);
        bytes += arrived.count;
        return arrived;
    }

    FileSource file;
    std::int64_t reads = 0;
    std::int64_t bytes = 0;
    std::int64_t readsAtOrPastEnd = 0;
};

class D88ImageReadsTest : public ::testing::Test {
protected:
    // Writes the bytes as an image file and opens it through the counter.
    void openCounted(const Bytes& bytes)
    {
        (void)image.open(nullptr);
        writeFile(imagePath(), bytes);
        ASSERT_TRUE(counted.open(imagePath()));
        counted.reads = 0;
        counted.bytes = 0;
        counted.readsAtOrPastEnd = 0;
        ASSERT_TRUE(image.open(counted));
        fileSize = static_cast<std::int64_t>(bytes.size());
    }

    // Selects a disk, sets d88cut's sector range and reads its boot sector.
    void selectAndBoot(std::int32_t index)
    {
        ASSERT_TRUE(image.selectDisk(index));
        image.setSectorRange(1, 16);
        std::uint8_t boot[256] = {};
        ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, boot, 256), 256);
    }

    std::filesystem::path imagePath() const { return dir.path() / "image.d88"; }

    TempDir dir;
    CountingSource counted;
    D88Image image;
    std::int64_t fileSize = 0;
};

CutRequest cutAt(int index)
{
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    EXPECT_LT(index, count);
    return cuts[index];
}

std::int32_t readCut(D88Image& image, const CutRequest& cut, std::uint8_t* destination)
{
    return image.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, destination, cut.skip + cut.length);
}

// ---- A search past its track's end ----------------------------------------

TEST_F(D88ImageReadsTest, SearchPastTheTrackEndReadsWholeBlocks)
{
    // Every cut's search walks from the disk's end to the end of the file,
    // or to its sectors after the stretch: at most one read per block it
    // walks and a few more, never one per header.
    struct Case {
        const char* name;
        std::int64_t stretch;
        bool late;
    };
    const Case cases[] = {
        {"sector never found", std::int64_t{256} * 1024, false},
        {"sectors found late", std::int64_t{64} * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openCounted(searchPastTrackEnd(c.stretch, c.late));
        ASSERT_EQ(image.diskCount(), 2);
        selectAndBoot(0);
        const std::int64_t walked = fileSize - image.currentDiskSize();
        for (int i = 0; i < 6; ++i) {
            const CutRequest cut = cutAt(i);
            SCOPED_TRACE(cut.fileName);
            const std::int64_t readsBefore = counted.reads;
            const std::int64_t bytesBefore = counted.bytes;
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cut.length), 0xCC);
            const std::int32_t completed = readCut(image, cut, buffer.data());
            const std::int64_t searches = c.late ? cut.length / 256 : 1;
            EXPECT_EQ(completed, c.late ? cut.length : 0);
            const std::int64_t reads = counted.reads - readsBefore;
            EXPECT_LE(reads, searches * (walked / 4096 + 3));
            EXPECT_GE(counted.bytes - bytesBefore, reads * 4096);
        }
        EXPECT_EQ(counted.readsAtOrPastEnd, 0);
    }
}

TEST_F(D88ImageReadsTest, SearchPastTheTrackEndKeepsItsResults)
{
    // The sectors lie past the remembered headers and past the window, after
    // a stretch that no search ends in; the listing of such a track goes on
    // to the end of the file.
    constexpr std::int64_t stretch = std::int64_t{40} * 1024;
    openCounted(searchPastTrackEnd(stretch, true));
    selectAndBoot(0);
    for (int i = 0; i < 6; ++i) {
        const CutRequest cut = cutAt(i);
        SCOPED_TRACE(cut.fileName);
        Bytes buffer(static_cast<std::size_t>(cut.length) + 1, 0xCC);
        ASSERT_EQ(readCut(image, cut, buffer.data()), cut.length);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.end() - 1), runPattern(cut.track, cut.r, cut.length / 256));
        EXPECT_EQ(buffer.back(), 0xCC);
    }
    // Headers: the stretch (its second header's data holds 42 headers' room),
    // then the 80 sectors.
    constexpr std::int32_t strayHeaders = static_cast<std::int32_t>((stretch - 32 - 672) / 16 + 2);
    std::vector<SectorHeader> headers(strayHeaders + 100);
    ASSERT_EQ(image.listSectorHeaders(30, headers.data(), static_cast<std::int32_t>(headers.size())),
              strayHeaders + 80);
    EXPECT_EQ(headers[strayHeaders - 1].r, strayId);
    EXPECT_EQ(headers[strayHeaders].r, 1);
    EXPECT_EQ(headers[strayHeaders + 79].r, 16);
    EXPECT_EQ(counted.readsAtOrPastEnd, 0);
}

TEST_F(D88ImageReadsTest, HeadersThatNeverEndASearchRunToTheEndOfTheFile)
{
    constexpr std::int64_t stretch = std::int64_t{20} * 1024;
    openCounted(searchPastTrackEnd(stretch, false));
    selectAndBoot(0);
    Bytes buffer(256, 0xCC);
    EXPECT_EQ(image.readSector(28, 14, 0, 7, 1, buffer.data(), 256), 0);
    EXPECT_EQ(image.readSector(28, strayId, strayId, strayId, 1, buffer.data(), 256), 0);  // no data
    EXPECT_EQ(buffer, Bytes(256, 0xCC));
    constexpr std::int32_t headers = static_cast<std::int32_t>((stretch - 32 - 672) / 16 + 2);
    std::vector<std::uint8_t> ids(std::size_t{4} * (headers + 10), 0xCC);
    EXPECT_EQ(image.listSectorIds(32, ids.data(), static_cast<std::int32_t>(ids.size())), 4 * headers);
    EXPECT_EQ(ids[std::size_t{4} * headers - 2], strayId);
    EXPECT_EQ(ids[std::size_t{4} * headers], 0xCC);
    // A capacity that ends the listing inside the stretch.
    EXPECT_EQ(image.listSectorIds(32, ids.data(), 4 * 1000), 4 * 1000);
    EXPECT_EQ(counted.readsAtOrPastEnd, 0);
}

// ---- What a disk costs ------------------------------------------------------

DiskBuilder fullDiskA(int tracks)
{
    DiskBuilder disk = DiskBuilder().name("FULL DISK A").bootSector(0xF3).sectors(0, 2, 16);
    for (int track = 1; track < tracks; ++track) {
        disk.sectors(track, 1, 16);
    }
    return disk;
}

TEST_F(D88ImageReadsTest, DiskACostsAFewReads)
{
    // open: one block, which holds the one header (the file's size says
    // that no disk follows) and the boot sector, so that reading the boot
    // sector costs no read of its own (two reads before); the six cuts:
    // track 28, then tracks 29 to 32 in one window, or all in one window
    // where they follow the first block.
    struct Case {
        const char* name;
        Bytes image;
        std::int64_t cutReads;
    };
    const Case cases[] = {
        {"tracks 0 and 28 to 32 only", diskA().build(), 1},
        {"80 full tracks", fullDiskA(80).build(), 2},
        {"154 full tracks", fullDiskA(154).build(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openCounted(c.image);
        EXPECT_EQ(counted.reads, 1);
        EXPECT_EQ(counted.bytes, 4096);
        selectAndBoot(0);
        EXPECT_EQ(counted.reads, 1);
        EXPECT_EQ(counted.bytes, 4096);
        for (int i = 0; i < 6; ++i) {
            const CutRequest cut = cutAt(i);
            SCOPED_TRACE(cut.fileName);
            Bytes buffer(static_cast<std::size_t>(cut.length));
            ASSERT_EQ(readCut(image, cut, buffer.data()), cut.length);
            EXPECT_EQ(buffer, runPattern(cut.track, cut.r, cut.length / 256));
        }
        EXPECT_EQ(counted.reads, 1 + c.cutReads);
        EXPECT_EQ(counted.readsAtOrPastEnd, 0);
    }
}

TEST_F(D88ImageReadsTest, DirectoryEndsAtTheFileSizeWithoutARead)
{
    // The first read is a block: the headers that lie whole in it cost no
    // read of their own (one read a header before); after a first disk
    // longer than a block, each header that follows is one read.
    const Bytes small = DiskBuilder().bootSector(0x7F).build();
    const Bytes large = DiskBuilder().bootSector(0x7F).sectors(1, 1, 16).build();
    const Bytes second = DiskBuilder().sectors(0, 1, 3).build();
    struct Case {
        const char* name;
        const Bytes& first;
        std::size_t extra;
        std::int32_t disks;
        std::int64_t reads;
    };
    const Case cases[] = {
        {"exact, all in the first block", small, 0, 2, 1},
        {"687 bytes more, all in the first block", small, 687, 2, 1},
        {"688 bytes more make a third header, all in the first block", small, 688, 3, 1},
        {"exact, past the first block", large, 0, 2, 2},
        {"687 bytes more, past the first block", large, 687, 2, 2},
        {"688 bytes more make a third header, past the first block", large, 688, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openCounted(concat({c.first, second, Bytes(c.extra, 0x11)}));
        EXPECT_EQ(image.diskCount(), c.disks);
        EXPECT_EQ(counted.reads, c.reads);
        // Each header was read once: selecting reads nothing.
        for (std::int32_t index = 0; index < c.disks; ++index) {
            EXPECT_TRUE(image.selectDisk(index));
        }
        EXPECT_EQ(counted.reads, c.reads);
        EXPECT_EQ(counted.readsAtOrPastEnd, 0);
    }
}

// Bytes that end before the size the source tells (a file cut short after
// its size was taken): each read counted, and each at or past the bytes' end.
class ShortSource final : public ByteSource {
public:
    ShortSource(Bytes held, std::int64_t told) : bytes(std::move(held)), toldSize(told) {}
    std::int64_t size() const override { return toldSize; }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override
    {
        ++reads;
        const auto held = static_cast<std::int64_t>(bytes.size());
        if (position >= held) {
            ++readsAtOrPastEnd;
            return {};
        }
        const auto arrived = static_cast<std::int32_t>(std::min<std::int64_t>(count, held - position));
        std::memcpy(destination, bytes.data() + position, static_cast<std::size_t>(arrived));
        return {arrived, 0};
    }

    Bytes bytes;
    std::int64_t toldSize;
    std::int64_t reads = 0;
    std::int64_t readsAtOrPastEnd = 0;
};

TEST(D88ImageShortFile, FirstBlockThatEndsEarlyEndsTheDirectory)
{
    // Two disks, and room by the told size for three more headers: the
    // first block brings all there is, and the directory ends there without
    // asking again where the bytes have already ended.
    const Bytes bytes = concat({DiskBuilder().bootSector(0x7F).build(), DiskBuilder().sectors(0, 1, 3).build()});
    ShortSource source(bytes, static_cast<std::int64_t>(bytes.size()) + std::int64_t{3} * 688);
    D88Image image;
    ASSERT_TRUE(image.open(source));
    EXPECT_EQ(image.diskCount(), 2);
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(source.readsAtOrPastEnd, 0);
}

TEST_F(D88ImageReadsTest, NothingIsReadAtOrPastTheEndOfTheFile)
{
    // Images that end before or inside the tracks of the cuts: each cut
    // stops where the file does, twice over, and no read asks for a byte
    // past the end.
    const Bytes whole = diskA().build();
    struct Case {
        const char* name;
        std::size_t size;
    };
    const Case cases[] = {
        {"cut off where track 28 begins", 960},
        {"cut off at 10,000 bytes", 10000},
        {"cut off inside a header of track 31", whole.size() - std::size_t{19} * 272 - 8},
        {"cut off inside the last sector's data", whole.size() - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openCounted(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size)));
        selectAndBoot(0);
        std::int32_t completed[2][6] = {};
        for (auto& pass : completed) {
            for (int i = 0; i < 6; ++i) {
                Bytes buffer(4608);
                pass[i] = readCut(image, cutAt(i), buffer.data());
            }
        }
        EXPECT_TRUE(std::equal(std::begin(completed[0]), std::end(completed[0]), std::begin(completed[1])));
        EXPECT_EQ(counted.readsAtOrPastEnd, 0);
    }
}

// ---- Headers remembered -----------------------------------------------------

TEST_F(D88ImageReadsTest, RememberedHeadersBelongToOneTrackOfOneDisk)
{
    // Two disks whose track 0 lies at the same offset but holds its sectors
    // in another order, and two tracks of a disk whose headers carry the
    // same identification over other data: each read finds its own track's
    // sector, whatever was walked before.
    auto disk = [](std::uint8_t first, std::uint8_t second, bool otherFirst) {
        DiskBuilder builder;
        if (otherFirst) {
            builder.sector(0, sectorPlan(0, 0, 9, 1, Bytes(100, 0x99)));
        }
        builder.sector(0, sectorPlan(0, 0, 1, 1, Bytes(256, first)));
        if (!otherFirst) {
            builder.sector(0, sectorPlan(0, 0, 9, 1, Bytes(100, 0x99)));
        }
        return builder.sector(1, sectorPlan(0, 0, 1, 1, Bytes(256, second))).build();
    };
    openCounted(concat({disk(0x11, 0x22, false), disk(0x33, 0x44, true)}));
    struct Step {
        std::int32_t disk, track;
        std::uint8_t expected;
    };
    const Step steps[] = {{0, 0, 0x11}, {0, 1, 0x22}, {0, 0, 0x11}, {1, 0, 0x33}, {1, 1, 0x44}, {0, 1, 0x22}};
    std::int32_t selected = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "disk " << step.disk << " track " << step.track);
        if (step.disk != selected) {
            ASSERT_TRUE(image.selectDisk(step.disk));
            selected = step.disk;
        }
        std::uint8_t buffer[256] = {};
        ASSERT_EQ(image.readSector(step.track, 0, 0, 1, 1, buffer, 256), 256);
        EXPECT_EQ(buffer[0], step.expected);
        EXPECT_EQ(buffer[255], step.expected);
    }
}

TEST_F(D88ImageReadsTest, SearchGoesOnBeyondTheRememberedHeaders)
{
    // More headers without data than are remembered, then sectors with data:
    // the first of two equal identifications wins on either side of the
    // remembered ones, and a header whose sector count ends the track there
    // ends every search and listing, however often the track is walked. The
    // headers between are all different (more runs than are remembered) or
    // all alike (one long run).
    constexpr int remembered = D88Image::rememberedRuns;
    struct Case {
        const char* name;
        int endsAt;  // position of the header that ends the track, or -1
        std::int32_t r;
        std::int32_t found;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"a sector among the remembered", -1, 1, 256, 0x11},
        {"the first of two past them", -1, 2, 256, 0x22},
        {"the last remembered header ends the track", remembered - 1, 2, 0, 0},
        {"the first one past them ends the track", remembered, 2, 0, 0},
    };
    for (const bool alike : {false, true}) {
        SCOPED_TRACE(alike ? "headers alike" : "headers all different");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            DiskBuilder disk;
            auto add = [&](std::uint8_t cylinder, std::uint8_t head, std::uint8_t r, Bytes data) {
                SectorPlan plan = sectorPlan(cylinder, head, r, 1, std::move(data));
                plan.sectorCount = 3000;
                disk.sector(0, plan);
            };
            add(0, 0, 1, Bytes(256, 0x11));
            for (int i = 1; i < remembered + 200; ++i) {
                add(alike ? 0 : static_cast<std::uint8_t>(i % 256), alike ? 0 : static_cast<std::uint8_t>(i / 256),
                    0xFE, Bytes{});
            }
            add(0, 0, 2, Bytes(256, 0x22));
            add(0, 0, 2, Bytes(256, 0x33));
            if (c.endsAt >= 0) {
                disk.changeSectors(0, [&, position = 0](SectorPlan& plan) mutable {
                    if (position++ == c.endsAt) {
                        plan.sectorCount = static_cast<std::uint16_t>(c.endsAt + 1);
                    }
                });
            }
            openCounted(disk.build());
            ASSERT_TRUE(image.selectDisk(0));
            for (int pass = 0; pass < 3; ++pass) {
                SCOPED_TRACE(pass);
                std::uint8_t buffer[256] = {};
                ASSERT_EQ(image.readSector(0, 0, 0, c.r, 1, buffer, 256), c.found);
                EXPECT_EQ(buffer[0], c.value);
                EXPECT_EQ(buffer[255], c.value);
                std::vector<SectorHeader> headers(std::size_t{remembered} + 300);
                EXPECT_EQ(image.listSectorHeaders(0, headers.data(), static_cast<std::int32_t>(headers.size())),
                          c.endsAt >= 0 ? c.endsAt + 1 : remembered + 202);
            }
        }
    }
}

TEST_F(D88ImageReadsTest, SearchGoesOnRightAfterAFullMemoryOfRuns)
{
    // As many different headers as there are runs to remember, of 8 to 40
    // data bytes, then R 1 to R 4 and a second R 1, none of which can be
    // remembered: every search after the first passes the remembered runs
    // and walks on from the header that follows them, each header alone. One
    // that went on a header early or late, or inside a sector's data, would
    // find the second R 1, another sector or none. The five sectors say a
    // count that ends the track only at the position it names: 1,025 names
    // the first of them, 1,024 the last remembered header. The remembered
    // headers but the first say 3000, or 1, which names a position before
    // their own, as the 16 of a track's sectors does after many headers.
    constexpr int remembered = D88Image::rememberedRuns;
    struct Case {
        const char* name;
        std::uint16_t count;  // of the five sectors after the runs
        std::int32_t run;     // what a run of four sectors from R 1 gives
        std::int32_t foundR4;
    };
    const Case cases[] = {
        {"they say 3000", 3000, 4 * 256, 256},
        {"they say 16, as a track of 16 sectors does", 16, 4 * 256, 256},
        {"they name the last remembered header", remembered, 4 * 256, 256},
        {"they name R 1, the first after the runs", remembered + 1, 256, 0},
        {"they name R 3", remembered + 3, 3 * 256, 0},
        {"they name R 4", remembered + 4, 4 * 256, 256},
        {"they name the second R 1", remembered + 5, 4 * 256, 256},
    };
    for (const std::uint16_t rememberedCount : {std::uint16_t{3000}, std::uint16_t{1}}) {
        SCOPED_TRACE(testing::Message() << "the remembered headers say " << rememberedCount);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            DiskBuilder disk;
            for (int i = 0; i < remembered; ++i) {
                const auto size = static_cast<std::size_t>(8 * (1 + i % 5));
                SectorPlan plan = sectorPlan(static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 256),
                                             0xFE, 1, Bytes(size, static_cast<std::uint8_t>(i)));
                plan.sectorCount = i == 0 ? 3000 : rememberedCount;
                disk.sector(0, plan);
            }
            for (std::uint8_t r = 1; r <= 5; ++r) {
                SectorPlan plan = sectorPlan(0, 0, r == 5 ? 1 : r, 1, Bytes(256, static_cast<std::uint8_t>(0x10 + r)));
                plan.sectorCount = c.count;
                disk.sector(0, plan);
            }
            openCounted(disk.build());
            ASSERT_TRUE(image.selectDisk(0));
            const bool listedToTheEnd = c.count <= remembered || c.count > remembered + 5;
            const std::int32_t listed = listedToTheEnd ? remembered + 5 : c.count;
            for (int pass = 0; pass < 2; ++pass) {
                SCOPED_TRACE(pass);
                for (int search = 0; search < 2; ++search) {
                    Bytes buffer(256, 0xCC);
                    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), 256);
                    EXPECT_EQ(buffer, Bytes(256, 0x11));
                }
                Bytes run(std::size_t{4} * 256, 0xCC);
                EXPECT_EQ(image.readRun(0, 0, 0, 1, 1, run.data(), 4 * 256), c.run);
                Bytes expected(std::size_t{4} * 256, 0xCC);
                for (std::int32_t i = 0; i < c.run; ++i) {
                    expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x11 + i / 256);
                }
                EXPECT_EQ(run, expected);
                Bytes last(256, 0xCC);
                EXPECT_EQ(image.readSector(0, 0, 0, 4, 1, last.data(), 256), c.foundR4);
                EXPECT_EQ(last, Bytes(256, c.foundR4 != 0 ? 0x14 : 0xCC));
                std::vector<SectorHeader> headers(std::size_t{remembered} + 10);
                const auto capacity = static_cast<std::int32_t>(headers.size());
                EXPECT_EQ(image.listSectorHeaders(0, headers.data(), capacity), listed);
            }
            EXPECT_EQ(counted.readsAtOrPastEnd, 0);
        }
    }
}

// ---- Runs of equal headers ---------------------------------------------------

// The search of these tests, for C 0 H 0 R 1 N 1, and the sector it finds
// after a run: 256 bytes of foundValue.
constexpr std::uint8_t foundValue = 0x5A;

// Track 0: a header of its own, then `run` headers alike (runPlan, data
// `data` bytes of the header's position), then the sector sought (sector
// count 3000) and a second one with its identification (0x6B).
DiskBuilder runThenSector(const SectorPlan& runPlan, int run)
{
    DiskBuilder disk;
    SectorPlan first = sectorPlan(0, 0, 0xFD, 1, Bytes(16, 0xAA));
    first.sectorCount = 3000;
    disk.sector(0, first);
    for (int position = 1; position <= run; ++position) {
        SectorPlan plan = runPlan;
        plan.data.assign(plan.data.size(), static_cast<std::uint8_t>(position));
        disk.sector(0, plan);
    }
    SectorPlan sought = sectorPlan(0, 0, 1, 1, Bytes(256, foundValue));
    sought.sectorCount = 3000;
    disk.sector(0, sought);
    sought.data = Bytes(256, 0x6B);
    disk.sector(0, sought);
    return disk;
}

struct WalkOutcome {
    std::int32_t found;
    std::uint8_t value;  // the first and last byte found
    std::int32_t listed;
};

TEST_F(D88ImageReadsTest, SearchGoesOnWhereTheRememberedHeadersEnd)
{
    // A listing that stops early remembers the track's first headers, the
    // last of them inside the run of equal ones; a search then passes the
    // remembered headers and walks on from the first header after them.
    // Their sector count names the position of the sector sought, so a walk
    // that went on from anywhere else inside the run would end there.
    constexpr int run = 5;
    SectorPlan plan = sectorPlan(0, 0, 0xFE, 1, Bytes(49));
    plan.sectorCount = run + 2;
    const Bytes bytes = runThenSector(plan, run).build();
    for (std::int32_t remembered = 1; remembered <= run + 2; ++remembered) {
        SCOPED_TRACE(testing::Message() << remembered << " headers listed first");
        openCounted(bytes);
        ASSERT_TRUE(image.selectDisk(0));
        std::vector<SectorHeader> headers(std::size_t{run} + 10);
        ASSERT_EQ(image.listSectorHeaders(0, headers.data(), remembered), remembered);
        Bytes buffer(256, 0xCC);
        ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), 256);
        EXPECT_EQ(buffer, Bytes(256, foundValue));
        EXPECT_EQ(image.listSectorHeaders(0, headers.data(), static_cast<std::int32_t>(headers.size())), run + 3);
        EXPECT_EQ(counted.readsAtOrPastEnd, 0);
    }
}

TEST_F(D88ImageReadsTest, SearchEndsInsideARunOfEqualHeadersWhereTheirCountSays)
{
    // 400 headers alike with 49 data bytes each, over the end of the disk's
    // first block and of a window, one of them across it; their sector
    // count names every position in turn, before, inside and after the run.
    // A search ends at the position named inside the run, and finds the
    // sector after it otherwise; a count of 0 ends every search at the run
    // but no listing. However often the track is walked, and whether a
    // search or a listing walks it first.
    constexpr int run = 400;
    for (int count = 0; count <= run + 3; ++count) {
        SCOPED_TRACE(testing::Message() << "sector count " << count);
        SectorPlan plan = sectorPlan(0, 0, 0xFE, 1, Bytes(49));
        plan.sectorCount = static_cast<std::uint16_t>(count);
        const Bytes bytes = runThenSector(plan, run).build();
        const bool endsInside = count >= 2 && count <= run + 1;
        const bool found = !endsInside && count != 0;
        const std::int32_t listed = endsInside ? count : run + 3;
        for (const bool listFirst : {false, true}) {
            SCOPED_TRACE(listFirst ? "listed first" : "searched first");
            openCounted(bytes);
            ASSERT_TRUE(image.selectDisk(0));
            std::vector<SectorHeader> headers(std::size_t{run} + 10);
            const auto capacity = static_cast<std::int32_t>(headers.size());
            if (listFirst) {
                ASSERT_EQ(image.listSectorHeaders(0, headers.data(), capacity), listed);
            }
            for (int pass = 0; pass < 3; ++pass) {
                SCOPED_TRACE(pass);
                Bytes buffer(256, 0xCC);
                ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), found ? 256 : 0);
                EXPECT_EQ(buffer, Bytes(256, found ? foundValue : 0xCC));
            }
            ASSERT_EQ(image.listSectorHeaders(0, headers.data(), capacity), listed);
            EXPECT_EQ(headers[static_cast<std::size_t>(listed) - 1].r, listed <= run + 1 ? 0xFE : 1);
            EXPECT_EQ(counted.readsAtOrPastEnd, 0);
        }
    }
}

TEST_F(D88ImageReadsTest, HeaderThatDiffersInOneFieldBreaksARun)
{
    // 200 headers alike with 32 data bytes each, and at position 101 one
    // that differs from them in one field only: that header is walked as
    // what it is, not as one more of the run, and so is every header after
    // it. Each data byte says the position of its header.
    constexpr int run = 200;
    constexpr int odd = 101;
    const SectorPlan alike = [] {
        SectorPlan plan = sectorPlan(0, 0, 0xFE, 1, Bytes(32));
        plan.sectorCount = 3000;
        return plan;
    }();
    struct Case {
        const char* name;
        SectorPlan runPlan;
        SectorPlan oddPlan;
        WalkOutcome outcome;
    };
    // The sought identification with one field changed.
    auto soughtBut = [&](std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n) {
        SectorPlan plan = alike;
        plan.c = c;
        plan.h = h;
        plan.r = r;
        plan.n = n;
        return plan;
    };
    auto withCount = [&](std::uint16_t count) {
        SectorPlan plan = alike;
        plan.sectorCount = count;
        return plan;
    };
    auto withData = [&](std::size_t size) {
        SectorPlan plan = alike;
        plan.data = Bytes(size);
        return plan;
    };
    const Case cases[] = {
        {"its sector count names its own position", alike, withCount(odd + 1), {0, 0xCC, odd + 1}},
        {"its sector count names the position after its own", alike, withCount(odd + 2), {256, foundValue, run + 3}},
        {"its data size", alike, withData(48), {256, foundValue, run + 3}},
        {"its C: the one sought", soughtBut(1, 0, 1, 1), soughtBut(0, 0, 1, 1), {32, odd, run + 3}},
        {"its H: the one sought", soughtBut(0, 1, 1, 1), soughtBut(0, 0, 1, 1), {32, odd, run + 3}},
        {"its R: the one sought", soughtBut(0, 0, 2, 1), soughtBut(0, 0, 1, 1), {32, odd, run + 3}},
        {"its N: the one sought", soughtBut(0, 0, 1, 2), soughtBut(0, 0, 1, 1), {32, odd, run + 3}},
        {"none: the run is sought, its first header found", soughtBut(0, 0, 1, 1), soughtBut(0, 0, 1, 1),
         {32, 1, run + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk = runThenSector(c.runPlan, run);
        disk.changeSectors(0, [&, position = 0](SectorPlan& plan) mutable {
            if (position++ == odd) {
                plan.c = c.oddPlan.c;
                plan.h = c.oddPlan.h;
                plan.r = c.oddPlan.r;
                plan.n = c.oddPlan.n;
                plan.sectorCount = c.oddPlan.sectorCount;
                plan.data = Bytes(c.oddPlan.data.size(), static_cast<std::uint8_t>(odd));
            }
        });
        const Bytes bytes = disk.build();
        for (const bool listFirst : {false, true}) {
            SCOPED_TRACE(listFirst ? "listed first" : "searched first");
            openCounted(bytes);
            ASSERT_TRUE(image.selectDisk(0));
            std::vector<SectorHeader> headers(std::size_t{run} + 10);
            const auto capacity = static_cast<std::int32_t>(headers.size());
            if (listFirst) {
                ASSERT_EQ(image.listSectorHeaders(0, headers.data(), capacity), c.outcome.listed);
            }
            for (int pass = 0; pass < 3; ++pass) {
                SCOPED_TRACE(pass);
                Bytes buffer(256, 0xCC);
                ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, buffer.data(), 256), c.outcome.found);
                const auto found = static_cast<std::size_t>(c.outcome.found);
                EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(found)),
                          Bytes(found, c.outcome.value));
                EXPECT_EQ(Bytes(buffer.begin() + static_cast<std::ptrdiff_t>(found), buffer.end()),
                          Bytes(256 - found, 0xCC));
            }
            ASSERT_EQ(image.listSectorHeaders(0, headers.data(), capacity), c.outcome.listed);
            EXPECT_EQ(headers[odd].r, c.oddPlan.r);
            EXPECT_EQ(headers[odd].dataSize, static_cast<std::uint16_t>(c.oddPlan.data.size()));
            if (c.outcome.listed > odd + 1) {
                EXPECT_EQ(headers[odd + 1].r, c.runPlan.r);
            }
        }
    }
}

TEST_F(D88ImageReadsTest, LaterChunksReadNoRememberedHeaderAgain)
{
    // Every chunk of every cut walks the stretch of headers alike before it
    // finds its sector: only the first walk reads the stretch; the others
    // pass over it as remembered, and read only their sectors' bytes.
    constexpr std::int64_t stretch = std::int64_t{256} * 1024;
    openCounted(searchPastTrackEnd(stretch, true));
    selectAndBoot(0);
    const std::int64_t readsBefore = counted.reads;
    std::int64_t chunks = 0;
    for (int i = 0; i < 6; ++i) {
        const CutRequest cut = cutAt(i);
        SCOPED_TRACE(cut.fileName);
        Bytes buffer(static_cast<std::size_t>(cut.length));
        ASSERT_EQ(readCut(image, cut, buffer.data()), cut.length);
        EXPECT_EQ(buffer, runPattern(cut.track, cut.r, cut.length / 256));
        chunks += cut.length / 256;
    }
    // The stretch a window at a time, the 80 sectors after it at most two
    // windows a cut.
    EXPECT_LE(counted.reads - readsBefore, stretch / D88Image::windowSize + 2 + std::int64_t{2} * 6);
    EXPECT_LT(counted.reads - readsBefore, chunks);
    EXPECT_EQ(counted.readsAtOrPastEnd, 0);
}

// ---- The file source and the memory source ----------------------------------

Bytes patterned(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    return bytes;
}

// The reads of a source of these 10,000 bytes: each gives what lies at its
// position, up to the size and no further, and writes nothing past it.
void expectPositionedReads(ByteSource& source, const Bytes& bytes)
{
    EXPECT_EQ(source.size(), 10000);
    struct Case {
        const char* name;
        std::int64_t position;
        std::int32_t count, arrived;
    };
    const Case cases[] = {
        {"a block at the start", 0, 4096, 4096}, {"inside", 5000, 100, 100},
        {"up to the end", 9000, 1000, 1000},     {"over the end", 9000, 4096, 1000},
        {"at the end", 10000, 16, 0},            {"past the end", 20000, 16, 0},
        {"before the start", -1, 16, 0},         {"nothing asked", 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(5000, 0xCC);
        ASSERT_EQ(source.readAt(c.position, buffer.data(), c.count).count, c.arrived);
        if (c.arrived > 0) {
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(c.position);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.arrived), Bytes(from, from + c.arrived));
        }
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.arrived)], 0xCC);
    }
}

TEST_F(D88ImageReadsTest, FileSourceReadsAtAPositionUpToItsSize)
{
    Bytes bytes = patterned(10000);
    writeFile(imagePath(), bytes);
    FileSource file;
    ASSERT_TRUE(file.open(imagePath().string().c_str()));
    expectPositionedReads(file, bytes);
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.readAt(0, bytes.data(), 16).count, 0);

    std::filesystem::create_directory(dir.path() / "folder.d88");
    EXPECT_FALSE(file.open((dir.path() / "folder.d88").string().c_str()));
    EXPECT_FALSE(file.open((dir.path() / "missing.d88").string().c_str()));
    EXPECT_FALSE(file.isOpen());
}

// A device tells no size, so the reader asks it at every read, as far as it
// gives bytes: on a POSIX system /dev/zero gives zeros at any position, read
// as a disk of size 0 at offset 0 over and over, up to the directory's
// limit; on Windows NUL gives none.
TEST_F(D88ImageReadsTest, DeviceHasAnUnknownSizeAndIsReadAsFarAsItGives)
{
#ifdef _WIN32
    const char* device = "NUL";
    const std::int32_t arrives = 0;
    const std::int32_t disks = 0;
#else
    const char* device = "/dev/zero";
    const std::int32_t arrives = 16;
    const std::int32_t disks = D88Image::maxDisks;
#endif
    FileSource file;
    ASSERT_TRUE(file.open(device));
    EXPECT_FALSE(file.isRegularFile());
    EXPECT_EQ(file.size(), ByteSource::unknownSize);
    Bytes buffer(17, 0xCC);
    EXPECT_EQ(file.readAt(std::int64_t{1} << 40, buffer.data(), 16).count, arrives);
    Bytes expected(17, 0xCC);
    std::fill(expected.begin(), expected.begin() + arrives, 0);
    EXPECT_EQ(buffer, expected);

    ASSERT_TRUE(image.open(device));
    EXPECT_FALSE(image.isRegularFile());
    ASSERT_EQ(image.diskCount(), disks);
    for (std::int32_t index = 0; index < disks; ++index) {
        EXPECT_EQ(image.diskOffsetAt(index), 0);
    }
    EXPECT_EQ(image.selectDisk(0), disks > 0);
    std::uint8_t boot[256] = {};
    EXPECT_EQ(image.readSector(0, 0, 0, 1, 1, boot, 256), 0);
}

TEST_F(D88ImageReadsTest, MemorySourceReadsAtAPositionUpToItsSize)
{
    const Bytes bytes = patterned(10000);
    MemorySource memory(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    expectPositionedReads(memory, bytes);
    MemorySource empty(nullptr, 0);
    std::uint8_t byte = 0xCC;
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.readAt(0, &byte, 1).count, 0);
    EXPECT_EQ(byte, 0xCC);
}

// An image read from memory gives what the same bytes give read from their
// file: the directory, each disk's name and a Disk A's every cut, byte for
// byte.
TEST_F(D88ImageReadsTest, ImageInMemoryReadsAsItsFile)
{
    const Bytes bytes = concat({diskA().build(), DiskBuilder().name("DISK B").bootSector(0x7F).build()});
    writeFile(imagePath(), bytes);
    MemorySource memory(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    D88Image fromFile;
    ASSERT_TRUE(fromFile.open(imagePath().string().c_str()));
    ASSERT_TRUE(image.open(memory));
    EXPECT_FALSE(image.isRegularFile());
    ASSERT_EQ(image.diskCount(), 2);
    ASSERT_EQ(fromFile.diskCount(), 2);
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    for (std::int32_t disk = 0; disk < 2; ++disk) {
        SCOPED_TRACE(disk);
        ASSERT_TRUE(image.selectDisk(disk));
        ASSERT_TRUE(fromFile.selectDisk(disk));
        EXPECT_STREQ(image.diskName(), fromFile.diskName());
        image.setSectorRange(1, 16);
        fromFile.setSectorRange(1, 16);
        for (std::int32_t i = 0; i < count; ++i) {
            const CutRequest& cut = cuts[i];
            Bytes fromMemory(static_cast<std::size_t>(cut.length), 0);
            Bytes fromDisk(static_cast<std::size_t>(cut.length), 0);
            EXPECT_EQ(image.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, fromMemory.data(), cut.length),
                      fromFile.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, fromDisk.data(), cut.length));
            EXPECT_EQ(fromMemory, fromDisk);
        }
    }
}

}  // namespace
