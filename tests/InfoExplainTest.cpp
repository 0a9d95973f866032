// What d88info explains of a disk beyond what d88cut makes of it: the
// header's write protection and media, the marks a dumping tool left on each
// sector, identifications met twice, and the hashes of the file, its disks
// and each cut, the last checked against the files d88cut writes.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "info/facts/Sha1.h"
#include "tests/support/ByteCompare.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/ZipBuilder.h"

namespace {

class InfoExplainTest : public ProgramTest {
protected:
    InfoExplainTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}

    // A clean run of d88info on the image written by image(): its standard
    // output.
    std::string info(const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments = options;
        arguments.push_back(imagePath());
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.err), "");
        EXPECT_TRUE(filesLeft().empty());
        return asText(result.out);
    }

    // d88cut run on the same image, in the same working directory.
    ProcessResult cut()
    {
        const char* d88cutExe = std::getenv("D88CUT_EXE");
        const std::filesystem::path d88cut =
            d88cutExe != nullptr && *d88cutExe != '\0' ? std::filesystem::path(d88cutExe) : D88CUT_DEFAULT_EXE;
        return runProcess(d88cut, {d88cut.string(), imagePath()}, workDir(), launcher);
    }

    std::string imagePath() const { return (imageDir() / "image.d88").string(); }
};

std::string sha1Of(const Bytes& bytes) { return hexDigits(Sha1::of(bytes.data(), bytes.size())); }

std::string crcHex(const Bytes& bytes)
{
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    return crc;
}

// A write-protected 2DD Disk A whose DRIVER starts at a sector with a data
// CRC error, whose MUS00 holds a deleted sector, whose track 31 is of single
// density and whose track 30 holds R 13 twice, the second copy unlike the
// first.
DiskBuilder explainedDiskA()
{
    DiskBuilder disk = diskA();
    disk.mediaType(0x10).writeProtect(0x10);
    disk.changeSector(28, 7, [](SectorPlan& plan) { plan.status = 0xB0; });
    disk.changeSector(29, 12, [](SectorPlan& plan) {
        plan.deleted = 0x10;
        plan.status = 0x10;
    });
    disk.changeSectors(31, [](SectorPlan& plan) { plan.density = 0x40; });
    disk.sector(30, sectorPlan(15, 0, 13, 1, sectorPattern(30, 13, 256, 'X')));
    return disk;
}

}  // namespace

// The full report says each fact in a line of its own; a disk with nothing
// unusual gains only the name of its media.
TEST_F(InfoExplainTest, FullReportShowsProtectionMediaMarksAndIdsMetTwice)
{
    image(concat({explainedDiskA().build(), DiskBuilder().name("B").bootSector(0x7F).build()}));
    const std::string sha1Driver = sha1Of(runPattern(28, 7, 10)).substr(0, 12);
    const std::string sha1Mus00 = sha1Of(runPattern(29, 11, 18)).substr(0, 12);
    const std::string sha1Mus01 = sha1Of(runPattern(30, 13, 7)).substr(0, 12);
    const std::string sha1Mus02 = sha1Of(runPattern(31, 4, 6)).substr(0, 12);
    const std::string sha1Mus03 = sha1Of(runPattern(31, 10, 3)).substr(0, 12);
    const std::string sha1Mus04 = sha1Of(runPattern(31, 13, 9)).substr(0, 12);
    EXPECT_EQ(info({}),
              imagePath() + ": 2 disks\n"
                            "\nDisk 0 \"DISK A\"\n"
                            "  offset 0 (0x0), 22992 bytes, media type 0x10 (2DD), write-protected\n"
                            "  6 tracks present: 0, 28-32\n"
                            "  sector marks: 1 sector with a deleted-data status, 1 with a data CRC error, 1 with a "
                            "deleted-data mark, 16 of single density (FM)\n"
                            "  the same ID more than once: track 30 C 15 H 0 R 13 N 1 (2 times); d88cut reads the "
                            "first\n"
                            "  conversion: a plain sector image would lose FM sectors, tracks of different sector "
                            "counts, recorded CRC errors, deleted-data marks, IDs met twice, tracks missing inside "
                            "the range\n"
                            "  boot sector: first byte 0xF3, Disk A: d88cut cuts its files\n"
                            "  cuts, in d88cut's order:\n"
                            "    DRIVER  track 28 sector 7   2560 bytes  sha1 " +
                  sha1Driver +
                  "  complete\n"
                  "              copies sector 7 of track 28: data CRC error (status 0xB0)\n"
                  "    MUS00   track 29 sector 11  4608 bytes  sha1 " +
                  sha1Mus00 +
                  "  complete\n"
                  "              copies sector 12 of track 29: deleted data (status 0x10), deleted-data mark\n"
                  "    MUS01   track 30 sector 13  1792 bytes  sha1 " +
                  sha1Mus01 +
                  "  complete\n"
                  "    MUS02   track 31 sector 4   1536 bytes  sha1 " +
                  sha1Mus02 +
                  "  complete\n"
                  "    MUS03   track 31 sector 10   768 bytes  sha1 " +
                  sha1Mus03 +
                  "  complete\n"
                  "    MUS04   track 31 sector 13  2304 bytes  sha1 " +
                  sha1Mus04 +
                  "  complete\n"
                  "\nDisk 1 \"B\"\n"
                  "  offset 22992 (0x59D0), 960 bytes, media type 0x00 (2D)\n"
                  "  1 track present: 0\n"
                  "  conversion: plain (1 track \xC3\x97 1 sector \xC3\x97 256 bytes, MFM)\n"
                  "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n");
}

// Every value of the header's bytes is shown: each media type by its name
// or as unknown, a write-protect byte of another value than 0x10 beside the
// word, reserved bytes that are not zero.
TEST_F(InfoExplainTest, HeaderBytesAreShownWhateverTheirValues)
{
    struct Case {
        const char* name;
        DiskBuilder disk;
        std::string line;
    };
    const Case cases[] = {
        {"2D", DiskBuilder().mediaType(0x00), "media type 0x00 (2D)\n"},
        {"2DD", DiskBuilder().mediaType(0x10), "media type 0x10 (2DD)\n"},
        {"2HD", DiskBuilder().mediaType(0x20), "media type 0x20 (2HD)\n"},
        {"1D", DiskBuilder().mediaType(0x30), "media type 0x30 (1D)\n"},
        {"1DD", DiskBuilder().mediaType(0x40), "media type 0x40 (1DD)\n"},
        {"the value after 1DD", DiskBuilder().mediaType(0x41), "media type 0x41 (unknown)\n"},
        {"the value before 2DD", DiskBuilder().mediaType(0x0F), "media type 0x0F (unknown)\n"},
        {"protected", DiskBuilder().writeProtect(0x10), "media type 0x00 (2D), write-protected\n"},
        {"protected by another value", DiskBuilder().writeProtect(0x01),
         "media type 0x00 (2D), write-protected (byte 0x01)\n"},
        {"reserved bytes", DiskBuilder().reserved({0, 0, 0, 0, 0, 0, 0, 0, 0x7F}),
         "media type 0x00 (2D)\n  reserved bytes 0x11-0x19 are not zero: 00 00 00 00 00 00 00 00 7F\n"},
        {"first reserved byte", DiskBuilder().reserved({0x01}),
         "media type 0x00 (2D)\n  reserved bytes 0x11-0x19 are not zero: 01 00 00 00 00 00 00 00 00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image(DiskBuilder(c.disk).bootSector(0x7F).build());
        const std::string out = info({});
        EXPECT_NE(out.find("  offset 0 (0x0), 960 bytes, " + c.line + "  1 track present"), std::string::npos)
            << out;
    }
}

// --tracks names every mark that is not plain on the sector's line, a value
// outside the names as a number; MFM, no mark and a normal status go without
// saying.
TEST_F(InfoExplainTest, TracksShowEachSectorsMarks)
{
    struct Case {
        const char* name;
        std::uint8_t density;
        std::uint8_t deleted;
        std::uint8_t status;
        std::string marks;
    };
    const Case cases[] = {
        {"plain", 0x00, 0x00, 0x00, ""},
        {"single density", 0x40, 0x00, 0x00, "  FM"},
        {"another density byte", 0x01, 0x00, 0x00, "  density 0x01"},
        {"deleted-data mark", 0x00, 0x10, 0x00, "  deleted-data mark"},
        {"another deleted-data byte", 0x00, 0x01, 0x00, "  deleted-data mark 0x01"},
        {"deleted data", 0x00, 0x00, 0x10, "  deleted data (status 0x10)"},
        {"ID CRC error", 0x00, 0x00, 0xA0, "  ID CRC error (status 0xA0)"},
        {"data CRC error", 0x00, 0x00, 0xB0, "  data CRC error (status 0xB0)"},
        {"no address mark", 0x00, 0x00, 0xE0, "  no address mark (status 0xE0)"},
        {"no data mark", 0x00, 0x00, 0xF0, "  no data mark (status 0xF0)"},
        {"another status", 0x00, 0x00, 0x01, "  status 0x01"},
        {"every mark", 0x40, 0x10, 0xB0, "  data CRC error (status 0xB0), deleted-data mark, FM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectorPlan plan = sectorPlan(0, 0, 2, 1, Bytes(256, 0));
        plan.density = c.density;
        plan.deleted = c.deleted;
        plan.status = c.status;
        image(DiskBuilder().bootSector(0x7F).sector(0, plan).build());
        const std::string out = info({"--tracks"});
        EXPECT_NE(out.find("  track 0 at 0x2B0 in the disk, 2 sectors:\n"
                           "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                           "      2  C 0 H 0 R 2 N 1      256 bytes" +
                           c.marks + "\n"),
                  std::string::npos)
            << out;
    }
}

// The disk's line of counts gives each status and mark, in the order of
// their values, the first with its noun.
TEST_F(InfoExplainTest, MarksAreCountedPerDisk)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> statuses;
        std::uint8_t deleted;
        std::string line;
    };
    const Case cases[] = {
        {"none", {0, 0, 0}, 0, ""},
        {"one", {0, 0xB0, 0}, 0, "  sector marks: 1 sector with a data CRC error\n"},
        {"three and a mark", {0xB0, 0xB0, 0xB0}, 0x10,
         "  sector marks: 3 sectors with a data CRC error, 1 with a deleted-data mark\n"},
        {"statuses in order of their values", {0xF0, 0xE0, 0xA0}, 0,
         "  sector marks: 1 sector with an ID CRC error, 1 with no address mark, 1 with no data mark\n"},
        {"a status without a name", {0x55, 0, 0}, 0, "  sector marks: 1 sector with status 0x55\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk;
        disk.bootSector(0x7F).sectors(1, 1, 3);
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            disk.changeSector(1, static_cast<int>(i + 1), [&](SectorPlan& plan) {
                plan.status = c.statuses[i];
                plan.deleted = i == 0 ? c.deleted : 0;
            });
        }
        image(disk.build());
        const std::string out = info({});
        const std::string after = "  2 tracks present: 0-1\n";
        const std::string before = "  conversion: ";
        const std::size_t at = out.find(after);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(at + after.size(), out.find(before) - at - after.size()), c.line) << out;
    }
}

// --json --tracks gives every track's sectors with their marks and the IDs
// met twice, each cut the sectors it copies that are not plain and the
// SHA-1 of what d88cut writes; --json --hash the CRC-32 and SHA-1 of the
// file and the SHA-1 of each disk. Each cut's SHA-1 is that of the file
// d88cut writes from the image.
TEST_F(InfoExplainTest, JsonShowsEveryFactAndEachCutsSha1IsThatOfD88cutsFile)
{
    const Bytes explained = explainedDiskA().build();
    const Bytes diskBBytes = diskB("B");
    const Bytes bytes = concat({explained, diskBBytes});
    image(bytes);
    const std::vector<std::string> lines = linesOf(info({"--json", "--tracks"}));
    ASSERT_EQ(lines.size(), 1U);
    const JsonValue facts = parseJson(lines[0]);
    EXPECT_FALSE(facts.has("crc32"));
    EXPECT_FALSE(facts.has("sha1"));
    const JsonValue& disk = facts["disks"][0];
    EXPECT_FALSE(disk.has("sha1"));
    EXPECT_EQ(disk["mediaType"].integer(), 0x10);
    EXPECT_EQ(disk["media"].text, "2DD");
    EXPECT_TRUE(disk["writeProtected"].boolean);
    EXPECT_FALSE(disk.has("writeProtect"));
    EXPECT_FALSE(facts["disks"][1]["writeProtected"].boolean);

    const JsonValue& cuts = disk["cuts"];
    ASSERT_EQ(cuts.items.size(), 6U);
    {
        SCOPED_TRACE("flagged sectors");
        const JsonValue& driver = cuts[0]["flaggedSectors"];
        ASSERT_EQ(driver.items.size(), 1U);
        EXPECT_EQ(driver[0].keys, (std::vector<std::string>{"track", "sector", "status", "statusName", "deleted"}));
        EXPECT_EQ(driver[0]["track"].integer(), 28);
        EXPECT_EQ(driver[0]["sector"].integer(), 7);
        EXPECT_EQ(driver[0]["status"].integer(), 176);
        EXPECT_EQ(driver[0]["statusName"].text, "data CRC error");
        EXPECT_FALSE(driver[0]["deleted"].boolean);
        const JsonValue& mus00 = cuts[1]["flaggedSectors"];
        ASSERT_EQ(mus00.items.size(), 1U);
        EXPECT_EQ(mus00[0]["track"].integer(), 29);
        EXPECT_EQ(mus00[0]["sector"].integer(), 12);
        EXPECT_EQ(mus00[0]["status"].integer(), 16);
        EXPECT_EQ(mus00[0]["statusName"].text, "deleted data");
        EXPECT_TRUE(mus00[0]["deleted"].boolean);
        // Sectors of single density alone are plain: MUS02 to MUS04 lie in
        // track 31.
        for (std::size_t i = 2; i < 6; ++i) {
            EXPECT_FALSE(cuts[i].has("flaggedSectors")) << i;
        }
    }
    {
        SCOPED_TRACE("track sectors");
        const JsonValue& tracks = disk["trackSectors"];
        ASSERT_EQ(tracks.items.size(), 6U);
        const JsonValue& track28 = tracks[1];
        EXPECT_EQ(track28.keys, (std::vector<std::string>{"track", "offset", "sectors", "duplicateIds"}));
        EXPECT_EQ(track28["track"].integer(), 28);
        EXPECT_EQ(track28["offset"].integer(), 960);
        ASSERT_EQ(track28["sectors"].items.size(), 16U);
        const JsonValue& first = track28["sectors"][0];
        EXPECT_EQ(first.keys,
                  (std::vector<std::string>{"c", "h", "r", "n", "size", "density", "deleted", "status"}));
        EXPECT_EQ(first["c"].integer(), 14);
        EXPECT_EQ(first["h"].integer(), 0);
        EXPECT_EQ(first["r"].integer(), 1);
        EXPECT_EQ(first["n"].integer(), 1);
        EXPECT_EQ(first["size"].integer(), 256);
        EXPECT_EQ(first["density"].text, "MFM");
        EXPECT_FALSE(first["deleted"].boolean);
        EXPECT_EQ(first["status"].integer(), 0);
        EXPECT_EQ(track28["sectors"][6]["status"].integer(), 0xB0);
        EXPECT_TRUE(track28["duplicateIds"].items.empty());
        EXPECT_TRUE(tracks[2]["sectors"][11]["deleted"].boolean);
        EXPECT_EQ(tracks[4]["sectors"][0]["density"].text, "FM");

        const JsonValue& track30 = tracks[3];
        ASSERT_EQ(track30["sectors"].items.size(), 17U);
        EXPECT_EQ(track30["sectors"][16]["r"].integer(), 13);
        const JsonValue& twice = track30["duplicateIds"];
        ASSERT_EQ(twice.items.size(), 1U);
        EXPECT_EQ(twice[0].keys, (std::vector<std::string>{"c", "h", "r", "n", "count"}));
        EXPECT_EQ(twice[0]["c"].integer(), 15);
        EXPECT_EQ(twice[0]["h"].integer(), 0);
        EXPECT_EQ(twice[0]["r"].integer(), 13);
        EXPECT_EQ(twice[0]["n"].integer(), 1);
        EXPECT_EQ(twice[0]["count"].integer(), 2);
    }
    {
        SCOPED_TRACE("hashes");
        const std::vector<std::string> hashed = linesOf(info({"--json", "--hash"}));
        ASSERT_EQ(hashed.size(), 1U);
        const JsonValue withHashes = parseJson(hashed[0]);
        EXPECT_EQ(withHashes.keys, (std::vector<std::string>{"path", "size", "crc32", "sha1", "disks"}));
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08lx", crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
        EXPECT_EQ(withHashes["crc32"].text, crc);
        EXPECT_EQ(withHashes["sha1"].text, sha1Of(bytes));
        EXPECT_EQ(withHashes["disks"][0]["sha1"].text, sha1Of(explained));
        EXPECT_EQ(withHashes["disks"][1]["sha1"].text, sha1Of(diskBBytes));
        EXPECT_FALSE(withHashes["disks"][0].has("trackSectors"));
    }

    const ProcessResult cut = this->cut();
    EXPECT_EQ(cut.exitStatus, 0);
    for (const JsonValue& made : cuts.items) {
        SCOPED_TRACE(made["file"].text);
        EXPECT_EQ(made["sha1"].text, sha1Of(fileLeft(made["file"].text)));
    }
}

// A cut whose run ends early is hashed with the zeros d88cut writes after
// the bytes read, and a cut not made has no hash, as it has no file.
TEST_F(InfoExplainTest, ShortCutsSha1IsThatOfD88cutsPaddedFile)
{
    DiskBuilder disk = diskA();
    disk.removeSector(31, 4).removeSector(31, 1).removeSector(29, 15);
    image(disk.build());
    const std::vector<std::string> lines = linesOf(info({"--json"}));
    ASSERT_EQ(lines.size(), 1U);
    const JsonValue facts = parseJson(lines[0]);
    const ProcessResult cut = this->cut();
    EXPECT_EQ(cut.exitStatus, 0);
    int hashed = 0;
    for (const JsonValue& c : facts["disks"][0]["cuts"].items) {
        SCOPED_TRACE(c["file"].text);
        const bool made = filesLeft().count(c["file"].text) == 1;
        EXPECT_EQ(c.has("sha1"), made);
        EXPECT_EQ(made, c["state"].text != "notCut");
        if (made) {
            EXPECT_EQ(c["sha1"].text, sha1Of(fileLeft(c["file"].text)));
            ++hashed;
        }
    }
    EXPECT_EQ(hashed, 5);
    EXPECT_EQ(facts["disks"][0]["cuts"][1]["state"].text, "short");
    EXPECT_EQ(facts["disks"][0]["cuts"][2]["state"].text, "short");
}

// The summary marks an image whose cuts copy sectors that are not plain
// with '*' after the disk's entry; --hash adds the file's CRC-32 before the
// path, and blanks for an image that cannot be read.
TEST_F(InfoExplainTest, SummaryMarksFlaggedCutsAndHashAddsTheCrc)
{
    const Bytes bytes = concat({explainedDiskA().build(), DiskBuilder().name("B").bootSector(0x7F).build()});
    image(bytes);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    const std::string row = " 2  A 6/6*      B            DISK A            B                 ";
    const std::string last = totals(1, 1, 0, 1, 0);
    EXPECT_EQ(info({"--summary"}), row + imagePath() + "\n" + last);
    EXPECT_EQ(info({"--summary", "--hash"}), row + crc + "  " + imagePath() + "\n" + last);

    // Single density alone is no mark.
    DiskBuilder single = diskA();
    single.changeSectors(31, [](SectorPlan& plan) { plan.density = 0x40; });
    image(single.build());
    EXPECT_EQ(info({"--summary"}), summaryRow(" 1  A 6/6", "DISK A", imagePath()) + totals(1, 1, 0, 0, 0));

    const std::string missing = (imageDir() / "missing.d88").string();
    const ProcessResult result = run({"--summary", "--hash", missing});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), unreadableRow("          " + missing) + totals(1, 0, 0, 0, 1));
}

// The full report with --hash gives the file's CRC-32 and SHA-1 under its
// first line and each disk's SHA-1 under its place; an archive member's are
// of the member's bytes.
TEST_F(InfoExplainTest, HashesAreOfTheFileOrTheMember)
{
    const Bytes explained = explainedDiskA().build();
    const Bytes diskBBytes = diskB("B");
    const Bytes bytes = concat({explained, diskBBytes});
    image(bytes);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    const std::string out = info({"--hash"});
    EXPECT_EQ(out.rfind(imagePath() + ": 2 disks\n  crc32 " + crc + ", sha1 " + sha1Of(bytes) + "\n\nDisk 0", 0), 0U)
        << out;
    EXPECT_NE(out.find("write-protected\n  crc32 " + crcHex(explained) + ", sha1 " + sha1Of(explained) +
                       "\n  6 tracks present"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("(2D)\n  crc32 " + crcHex(diskBBytes) + ", sha1 " + sha1Of(diskBBytes) + "\n  1 track present"),
              std::string::npos)
        << out;
    EXPECT_EQ(info({}).find("sha1 " + sha1Of(bytes)), std::string::npos);

    const Bytes archive = ZipBuilder().member(deflatedMember("game.d88", bytes)).build();
    const std::string zipPath = image(archive, "set.zip");
    const ProcessResult result = run({"--json", "--hash", zipPath});
    EXPECT_EQ(result.exitStatus, 0);
    const std::vector<std::string> lines = linesOf(asText(result.out));
    ASSERT_EQ(lines.size(), 1U);
    const JsonValue member = parseJson(lines[0]);
    EXPECT_EQ(member["member"].text, "game.d88");
    EXPECT_EQ(member["crc32"].text, crc);
    EXPECT_EQ(member["sha1"].text, sha1Of(bytes));
    EXPECT_EQ(member["disks"][1]["sha1"].text, sha1Of(diskBBytes));
}

// In the JSON a value outside the names is given as a number beside the
// flag or name it would have: the write-protect byte, a deleted-data byte
// other than 0x10, a status without a name, a density byte neither MFM nor
// FM; reserved bytes that are not zero as their hex.
TEST_F(InfoExplainTest, JsonGivesValuesOutsideTheNamesAsNumbers)
{
    DiskBuilder disk = diskA();
    disk.writeProtect(0x01).mediaType(0x55).reserved({0, 0, 0, 0, 0, 0, 0, 0, 0xAB});
    disk.changeSector(28, 8, [](SectorPlan& plan) {
        plan.status = 0x55;
        plan.deleted = 0x01;
        plan.density = 0x22;
    });
    image(disk.build());
    const std::vector<std::string> lines = linesOf(info({"--json", "--tracks"}));
    ASSERT_EQ(lines.size(), 1U);
    const JsonValue facts = parseJson(lines[0]);
    const JsonValue& d = facts["disks"][0];
    EXPECT_EQ(d.keys, (std::vector<std::string>{"index", "offset", "size", "mediaType", "media", "writeProtected",
                                                 "writeProtect", "reservedHex", "name", "nameEncoding", "tracks",
                                                 "bootByte", "kind", "cuts", "conversion", "trackSectors"}));
    EXPECT_EQ(d["media"].text, "unknown");
    EXPECT_TRUE(d["writeProtected"].boolean);
    EXPECT_EQ(d["writeProtect"].integer(), 1);
    EXPECT_EQ(d["reservedHex"].text, "0000000000000000AB");

    const JsonValue& flagged = d["cuts"][0]["flaggedSectors"];
    ASSERT_EQ(flagged.items.size(), 1U);
    EXPECT_EQ(flagged[0].keys,
              (std::vector<std::string>{"track", "sector", "status", "statusName", "deleted", "deletedMark"}));
    EXPECT_EQ(flagged[0]["sector"].integer(), 8);
    EXPECT_EQ(flagged[0]["status"].integer(), 0x55);
    EXPECT_TRUE(flagged[0]["statusName"].isNull());
    EXPECT_TRUE(flagged[0]["deleted"].boolean);
    EXPECT_EQ(flagged[0]["deletedMark"].integer(), 1);

    const JsonValue& sector = d["trackSectors"][1]["sectors"][7];
    EXPECT_EQ(sector.keys,
              (std::vector<std::string>{"c", "h", "r", "n", "size", "density", "deleted", "deletedMark", "status"}));
    EXPECT_EQ(sector["density"].integer(), 0x22);
    EXPECT_EQ(sector["deletedMark"].integer(), 1);
    EXPECT_EQ(sector["status"].integer(), 0x55);

    // And the full report, every value as it is.
    const std::string out = info({});
    EXPECT_NE(out.find("media type 0x55 (unknown), write-protected (byte 0x01)\n"
                       "  reserved bytes 0x11-0x19 are not zero: 00 00 00 00 00 00 00 00 AB\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  sector marks: 1 sector with status 0x55, 1 with a deleted-data mark, 1 with a density byte "
                       "that is neither MFM nor FM\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("              copies sector 8 of track 28: status 0x55, deleted-data mark 0x01, density 0x22\n"),
              std::string::npos)
        << out;
}

namespace {

// A rom of a list, with the size and hashes of bytes.
std::string romOf(const std::string& name, const Bytes& bytes)
{
    return "<rom name=\"" + name + "\" size=\"" + std::to_string(bytes.size()) + "\" crc=\"" + crcHex(bytes) +
           "\" sha1=\"" + hexDigits(Sha1::of(bytes.data(), bytes.size())) + "\"/>";
}

// The part of a software list that holds one disk of a set.
std::string partOf(const std::string& part, const std::string& id, const Bytes& bytes)
{
    return "<part name=\"" + part + "\" interface=\"floppy_5_25\"><feature name=\"part_id\" value=\"" + id +
           "\"/><dataarea name=\"flop\" size=\"" + std::to_string(bytes.size()) + "\">" + romOf(part + ".d88", bytes) +
           "</dataarea></part>";
}

}  // namespace

// Each disk of a file of two is matched by its own bytes against a list that
// holds each alone: Disk A as it is, Disk B only with its write-protect
// byte set the other way; a DAT that gives the whole file's size and CRC-32
// but another SHA-1 is no match, and says which hash differs; a list that
// cannot be read is a line, and the others are used.
TEST_F(InfoExplainTest, ListsOfKnownDumpsNameEachDisk)
{
    const Bytes a = diskA().build();
    const Bytes b = DiskBuilder().name("DISK B").bootSector(0x7F).build();
    Bytes listedB = b;
    listedB[0x1A] = 0x10;
    const Bytes file = concat({a, b});
    image(file);
    put("lists/soft.xml",
        textBytes("<?xml version=\"1.0\"?>\n<softwarelist name=\"pc8801_flop\" description=\"PC-8801 disks\">\n"
                  "<software name=\"game\" cloneof=\"gamej\"><description>The Game</description>" +
                  partOf("flop1", "Disk A", a) + partOf("flop2", "Disk B", listedB) + "</software>\n</softwarelist>\n"));
    Bytes otherSha1 = file;
    otherSha1.back() ^= 1;
    put("lists/files.dat",
        textBytes("clrmamepro ( name \"Sets\" )\ngame ( name \"set\" description \"The Set\" rom ( name set.d88 size " +
                  std::to_string(file.size()) + " crc " + crcHex(file) + " sha1 " +
                  hexDigits(Sha1::of(otherSha1.data(), otherSha1.size())) + " ) )\n"));
    put("bad.xml", textBytes("<softwarelist name=\"x\">\n<software name=\"y\">\n</softwarelist>\n"));
    const std::vector<std::string> lists = {"--dat", (imageDir() / "lists").string(), "--dat",
                                            (imageDir() / "bad.xml").string()};

    std::vector<std::string> arguments = lists;
    arguments.push_back(imagePath());
    const ProcessResult full = run(arguments);
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(asText(full.err).rfind("d88info: cannot read the list '" + (imageDir() / "bad.xml").string() +
                                         "' (line 3, column ",
                                     0),
              0U)
        << asText(full.err);
    const std::string out = asText(full.out);
    EXPECT_NE(out.find("  software: The Game (Disk A) \xE2\x80\x94 list pc8801_flop, name game, part flop1, clone of "
                       "gamej\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  software: The Game (Disk B) \xE2\x80\x94 list pc8801_flop, name game, part flop2, clone of "
                       "gamej, if its write-protect byte 0x00 were 0x10\n"),
              std::string::npos)
        << out;
    // The whole file, found by its size and CRC-32, is not the set's.
    EXPECT_EQ(out.find("software (the whole file)"), std::string::npos) << out;

    arguments = lists;
    arguments.insert(arguments.end(), {"--json", imagePath()});
    const ProcessResult json = run(arguments);
    const std::vector<std::string> lines = linesOf(asText(json.out));
    ASSERT_EQ(lines.size(), 1U);
    const JsonValue facts = parseJson(lines[0]);
    EXPECT_TRUE(facts["match"].isNull());
    EXPECT_EQ(facts["mismatch"]["name"].text, "set");
    ASSERT_EQ(facts["mismatch"]["differs"].items.size(), 1U);
    EXPECT_EQ(facts["mismatch"]["differs"][0].text, "sha1");
    const JsonValue& first = facts["disks"][0]["match"];
    EXPECT_EQ(first["list"].text, "pc8801_flop");
    EXPECT_EQ(first["name"].text, "game");
    EXPECT_EQ(first["description"].text, "The Game");
    EXPECT_EQ(first["part"].text, "flop1");
    EXPECT_EQ(first["partId"].text, "Disk A");
    EXPECT_EQ(first["cloneOf"].text, "gamej");
    EXPECT_EQ(first["how"].text, "exact");
    EXPECT_EQ(facts["disks"][1]["match"]["how"].text, "writeProtect");

    arguments = lists;
    arguments.insert(arguments.end(), {"--summary", imagePath()});
    const std::vector<std::string> summary = linesOf(asText(run(arguments).out));
    ASSERT_EQ(summary.size(), 2U);
    EXPECT_NE(summary[0].find("  game              " + imagePath()), std::string::npos) << summary[0];
}
