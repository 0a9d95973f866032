// Runs the built d88info in a fresh directory on images from the builder and
// compares what it prints, byte for byte, and its exit status. d88info only
// reads: every run must leave the working directory empty.
//
// D88INFO_EXE names another executable to test (a Windows build, say),
// D88CUT_EXE the d88cut to compare it with, and D88CUT_LAUNCHER a program
// that runs both (wine).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "info/facts/Sha1.h"
#include "tests/support/ByteCompare.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/ProgramTest.h"

namespace {

class InfoTest : public ProgramTest {
protected:
    InfoTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}

    // Runs d88info on an image of these bytes and expects a clean run: exit
    // status 0, nothing on standard error, nothing written. Gives standard
    // output as text.
    std::string info(const Bytes& imageBytes, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments = options;
        arguments.push_back(image(imageBytes));
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.err), "");
        EXPECT_TRUE(filesLeft().empty());
        return asText(result.out);
    }

    std::string imagePath() const { return (imageDir() / "image.d88").string(); }
};

// The first 12 hex digits of the SHA-1 of bytes, as the full report shows
// them beside a cut.
std::string shortSha1(const Bytes& bytes) { return hexDigits(Sha1::of(bytes.data(), bytes.size())).substr(0, 12); }

// The bytes d88cut writes for a run that read these bytes, zeros up to the
// cut's length.
Bytes padded(Bytes bytes, std::size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

// A cut's line: its place, length and the SHA-1 of the bytes it writes
// (none for a cut not made), then how it went.
std::string cutLine(const char* name, int track, int sector, int length, const Bytes* written, const char* state)
{
    char line[128];
    std::snprintf(line, sizeof line, "    %-7s track %d sector %-2d %5d bytes  %s  %s", name, track, sector, length,
                  written != nullptr ? ("sha1 " + shortSha1(*written)).c_str() : "                 ", state);
    return line;
}

// What d88info prints for the cuts of a Disk A, one entry per cut in
// d88cut's order; a case replaces the entries that its fault changes.
struct CutLines {
    std::string driver = complete("DRIVER", 28, 7, 10);
    std::string mus00 = complete("MUS00", 29, 11, 18);
    std::string mus01 = complete("MUS01", 30, 13, 7);
    std::string mus02 = complete("MUS02", 31, 4, 6);
    std::string mus03 = complete("MUS03", 31, 10, 3);
    std::string mus04 = complete("MUS04", 31, 13, 9);

    static std::string complete(const char* name, int track, int sector, int sectors)
    {
        const Bytes written = runPattern(track, sector, sectors);
        return cutLine(name, track, sector, sectors * 256, &written, "complete\n");
    }

    std::string text() const
    {
        return "  cuts, in d88cut's order:\n" + driver + mus00 + mus01 + mus02 + mus03 + mus04;
    }
};

// The lines of a disk built by diskA() as the first of its image, before
// its cuts.
const std::string diskAHead = "\nDisk 0 \"DISK A\"\n"
                              "  offset 0 (0x0), 22720 bytes, media type 0x00 (2D)\n"
                              "  6 tracks present: 0, 28-32\n"
                              "  conversion: a plain sector image would lose tracks of different sector counts, tracks missing inside the range\n"
                              "  boot sector: first byte 0xF3, Disk A: d88cut cuts its files\n";

// ---- Command line ----------------------------------------------------------

TEST_F(InfoTest, WrongCommandLineIsExplainedOnStandardError)
{
    const std::string valid = image(diskA().build());
    const std::string usage = "Usage: d88info [--summary | --json] [--tracks] [--hash] [-j N] PATH...\n"
                              "d88info --help explains the command.\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string problem;
    };
    // An unknown option is an error before and after the paths alike.
    const Case cases[] = {
        {"no argument", {}, "no image or folder given"},
        {"only an option", {"--tracks"}, "no image or folder given"},
        {"unknown option first", {"--track", valid}, "unknown option '--track'"},
        {"unknown option last", {valid, "--track"}, "unknown option '--track'"},
        {"single dash option", {valid, "-t"}, "unknown option '-t'"},
        {"the first unknown option is named", {"--x", valid, "--y"}, "unknown option '--x'"},
        {"summary and json", {"--summary", "--json", valid}, "--summary and --json do not go together"},
        {"tracks and summary", {"--tracks", "--summary", valid},
         "--tracks goes with the full report or --json, not with --summary"},
        {"summary and tracks", {"--summary", valid, "--tracks"},
         "--tracks goes with the full report or --json, not with --summary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(asText(result.out), "");
        EXPECT_EQ(asText(result.err), "d88info: " + c.problem + "\n" + usage);
        EXPECT_TRUE(filesLeft().empty());
    }
}

// --help shows the help wherever it stands, also beside an unknown option
// on either side of it, and reads no image.
TEST_F(InfoTest, HelpExplainsTheCommand)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"--help", "--bogus", "a", "b"}, {"--bogus", "--help"}, {"x", "--help"},
        {"--summary", "--json", "--help"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.err), "");
        const std::string out = asText(result.out);
        const std::string usage = "Usage: d88info [--summary | --json] [--tracks] [--hash] [-j N] PATH...\n\n";
        EXPECT_EQ(out.rfind(usage, 0), 0U) << out;
        EXPECT_NE(out.find("  --tracks   "), std::string::npos) << out;
        EXPECT_NE(out.find("  --summary  "), std::string::npos) << out;
        EXPECT_NE(out.find("  --json     "), std::string::npos) << out;
        EXPECT_NE(out.find("  --hash     "), std::string::npos) << out;
        EXPECT_NE(out.find("Exit status: 0 when every image was read, 1 when"), std::string::npos) << out;
    }
}

// After "--", an argument that starts with '-' is a path.
TEST_F(InfoTest, DoubleDashEndsTheOptions)
{
    writeFile(workDir() / "-t.d88", diskA().build());
    const ProcessResult result = run({"--summary", "--", "-t.d88", "--help"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), " 1  A 6/6                    DISK A                              -t.d88\n"
                                  " -  unreadable                                                   --help\n"
                                  "2 images: 1 Disk A with every cut complete, 0 Disk A with a cut short or not made, "
                                  "0 Disk B, 1 unreadable\n");
    EXPECT_EQ(asText(result.err), "d88info: cannot open the image '--help': no such file or folder\n");
}

TEST_F(InfoTest, ImageThatCannotBeOpenedIsReported)
{
    const std::string path = (imageDir() / "missing.d88").string();
    const ProcessResult result = run({path});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), "");
    EXPECT_EQ(asText(result.err), "d88info: cannot open the image '" + path + "'\n");
}

// ---- Disks -----------------------------------------------------------------

TEST_F(InfoTest, EveryDiskIsShownWithWhatD88cutMakesOfIt)
{
    // A Disk B with a name of Shift_JIS bytes (read as the character), a
    // quote, a backslash and a control character (escaped); a
    // disk of another boot byte; a disk without track 0 after a Disk A,
    // whose buffer d88cut must not take for this disk's boot sector; and
    // a disk whose boot sector has size code 0.
    Bytes name = {'B', 0x82, 0xA0, '"', '\\', 0x7F, 'x'};
    const Bytes diskB = DiskBuilder().rawName(name).mediaType(0x20).bootSector(0x7F).build();
    const Bytes other = DiskBuilder().name("OTHER").mediaType(0x10).bootSector(0x00).build();
    const Bytes noTrack0 = DiskBuilder().sectors(1, 1, 2).build();
    const Bytes sizeCode0 = DiskBuilder().sector(0, sectorPlan(0, 0, 1, 0, Bytes(128, 0xF3))).build();
    const Bytes a = diskA().build();
    const std::string out = info(concat({diskB, other, a, noTrack0, sizeCode0}));

    const std::string expected =
        imagePath() + ": 5 disks\n"
        "\nDisk 0 \"B\xE3\x81\x82\\\"\\\\\\x7Fx\"\n"
        "  offset 0 (0x0), 960 bytes, media type 0x20 (2HD)\n"
        "  1 track present: 0\n"
        "  conversion: plain (1 track \xC3\x97 1 sector \xC3\x97 256 bytes, MFM)\n"
        "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n"
        "\nDisk 1 \"OTHER\"\n"
        "  offset 960 (0x3C0), 960 bytes, media type 0x10 (2DD)\n"
        "  1 track present: 0\n"
        "  conversion: plain (1 track \xC3\x97 1 sector \xC3\x97 256 bytes, MFM)\n"
        "  boot sector: first byte 0x00, not a Disk A or B: d88cut passes it over\n"
        "\nDisk 2 \"DISK A\"\n"
        "  offset 1920 (0x780), 22720 bytes, media type 0x00 (2D)\n"
        "  6 tracks present: 0, 28-32\n"
        "  conversion: a plain sector image would lose tracks of different sector counts, tracks missing inside the range\n"
        "  boot sector: first byte 0xF3, Disk A: d88cut cuts its files\n" +
        CutLines().text() +
        "\nDisk 3 \"\"\n"
        "  offset 24640 (0x6040), 1232 bytes, media type 0x00 (2D)\n"
        "  1 track present: 1\n"
        "  conversion: plain (1 track \xC3\x97 2 sectors \xC3\x97 256 bytes, MFM)\n"
        "  boot sector: none readable, d88cut passes the disk over\n"
        "    track 0 is not in the image\n"
        "\nDisk 4 \"\"\n"
        "  offset 25872 (0x6510), 832 bytes, media type 0x00 (2D)\n"
        "  1 track present: 0\n"
        "  conversion: plain (1 track \xC3\x97 1 sector \xC3\x97 128 bytes, MFM)\n"
        "  boot sector: none readable, d88cut passes the disk over\n"
        "    no sector C 0 H 0 R 1 N 1 with data in track 0\n";
    EXPECT_EQ(out, expected);
}

TEST_F(InfoTest, BootSectorThatCannotBeReadIsExplained)
{
    SectorPlan empty;
    empty.data = {};
    SectorPlan countZero;
    countZero.data = Bytes(256, 0xF3);
    countZero.sectorCount = 0;
    struct Case {
        const char* name;
        DiskBuilder disk;
        std::string why;
    };
    const Case cases[] = {
        {"no track 0", DiskBuilder().sectors(1, 1, 1), "track 0 is not in the image"},
        {"boot sector without data", DiskBuilder().sector(0, empty),
         "no sector C 0 H 0 R 1 N 1 with data in track 0"},
        {"sector count 0 ends the search", DiskBuilder().sector(0, countZero),
         "no sector C 0 H 0 R 1 N 1 with data in track 0"},
        {"track 0 outside the disk", DiskBuilder().bootSector(0xF3).trackOffset(0, 0x9000),
         "track 0 starts outside the disk, at 0x9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = info(c.disk.build());
        const std::string line = "  boot sector: none readable, d88cut passes the disk over\n    " + c.why + "\n";
        EXPECT_NE(out.find(line), std::string::npos) << out;
        EXPECT_EQ(out.find("cuts, in d88cut's order"), std::string::npos) << out;
    }
}

TEST_F(InfoTest, ImageWithoutDisksSaysSo)
{
    EXPECT_EQ(info(Bytes(687, 0xF3)), imagePath() + ": no disks (the file is shorter than a disk header)\n");
}

TEST_F(InfoTest, OnlyTheFirst64DisksAreShown)
{
    std::vector<Bytes> disks(65, DiskBuilder().bootSector(0x7F).build());
    const std::string out = info(concat(disks));
    EXPECT_EQ(out.rfind(imagePath() + ": 64 disks\n(an image's directory holds at most 64 disks;"
                                      " d88cut visits none after them)\n",
                        0),
              0U)
        << out;
    EXPECT_NE(out.find("\nDisk 63 \"\"\n  offset 60480 "), std::string::npos);
    EXPECT_EQ(out.find("\nDisk 64 "), std::string::npos);
}

// ---- Cuts of a Disk A ------------------------------------------------------

TEST_F(InfoTest, CompleteDiskAShowsSixCompleteCuts)
{
    EXPECT_EQ(info(diskA().build()), imagePath() + ": 1 disk\n" + diskAHead + CutLines().text());
}

TEST_F(InfoTest, CutThatFailsNamesTheSectorThatStopsIt)
{
    struct Case {
        const char* name;
        DiskBuilder disk;
        CutLines lines;
    };
    std::vector<Case> cases;
    {
        Case c{"first sector missing", diskA(), {}};
        c.disk.removeSector(31, 4);
        c.lines.mus02 =
            cutLine("MUS02", 31, 4, 1536, nullptr, "not cut, first sector unreadable\n") +
            "              no sector C 15 H 1 R 4 N 1 with data in track 31\n"
            "              d88cut writes no MUS02\n";
        cases.push_back(c);
    }
    {
        Case c{"first sector of another size code", diskA(), {}};
        c.disk.removeSector(28, 7).sector(28, sectorPlan(14, 0, 7, 2, sectorPattern(28, 7)));
        c.lines.driver =
            cutLine("DRIVER", 28, 7, 2560, nullptr, "not cut, first sector unreadable\n") +
            "              no sector C 14 H 0 R 7 N 1 with data in track 28\n"
            "              d88cut writes no DRIVER\n";
        cases.push_back(c);
    }
    {
        Case c{"sector missing inside the run", diskA(), {}};
        c.disk.removeSector(31, 1);
        const Bytes written = padded(runPattern(30, 13, 4), 1792);
        c.lines.mus01 =
            cutLine("MUS01", 30, 13, 1792, &written, "ends early at track 31 sector 1\n") +
            "              no sector C 15 H 1 R 1 N 1 with data in track 31\n"
            "              d88cut writes the 1024 bytes read, then 768 zero bytes\n";
        cases.push_back(c);
    }
    {
        Case c{"short sector", diskA(), {}};
        c.disk.removeSector(29, 13).sector(29, sectorPlan(14, 1, 13, 1, sectorPattern(29, 13, 128)));
        const Bytes written = padded(runPattern(29, 11, 2), 4608);
        c.lines.mus00 =
            cutLine("MUS00", 29, 11, 4608, &written, "ends early at track 29 sector 13\n") +
            "              sector C 14 H 1 R 13 N 1 of track 29 holds only 128 of 256 bytes\n"
            "              d88cut writes the 512 bytes read, then 4096 zero bytes\n";
        cases.push_back(c);
    }
    {
        Case c{"sector one byte short", diskA(), {}};
        c.disk.changeSector(29, 13, [](SectorPlan& plan) { plan.data.resize(255); });
        const Bytes written = padded(runPattern(29, 11, 2), 4608);
        c.lines.mus00 =
            cutLine("MUS00", 29, 11, 4608, &written, "ends early at track 29 sector 13\n") +
            "              sector C 14 H 1 R 13 N 1 of track 29 holds only 255 of 256 bytes\n"
            "              d88cut writes the 512 bytes read, then 4096 zero bytes\n";
        cases.push_back(c);
    }
    {
        Case c{"next track absent", DiskBuilder(), {}};
        c.disk.name("DISK A").bootSector(0xF3);
        for (int track = 28; track <= 31; ++track) {
            c.disk.sectors(track, 1, 16);
        }
        const Bytes written = padded(runPattern(31, 13, 4), 2304);
        c.lines.mus04 =
            cutLine("MUS04", 31, 13, 2304, &written, "ends early at track 32 sector 1\n") +
            "              track 32 is not in the image\n"
            "              d88cut writes the 1024 bytes read, then 1280 zero bytes\n";
        cases.push_back(c);
    }
    {
        // One whole sector read is a short run, not a cut not made.
        Case c{"one sector read", diskA(), {}};
        c.disk.removeSector(31, 11);
        const Bytes written = padded(runPattern(31, 10, 1), 768);
        c.lines.mus03 =
            cutLine("MUS03", 31, 10, 768, &written, "ends early at track 31 sector 11\n") +
            "              no sector C 15 H 1 R 11 N 1 with data in track 31\n"
            "              d88cut writes the 256 bytes read, then 512 zero bytes\n";
        cases.push_back(c);
    }
    {
        // A track that starts where the disk ends is inside it: the search
        // reads what follows the disk, here the end of the file.
        Case c{"next track at the disk's end", DiskBuilder(), {}};
        c.disk.name("DISK A").bootSector(0xF3);
        for (int track = 28; track <= 31; ++track) {
            c.disk.sectors(track, 1, 16);
        }
        c.disk.trackOffset(32, static_cast<std::uint32_t>(c.disk.build().size()));
        const Bytes written = padded(runPattern(31, 13, 4), 2304);
        c.lines.mus04 =
            cutLine("MUS04", 31, 13, 2304, &written, "ends early at track 32 sector 1\n") +
            "              no sector C 16 H 0 R 1 N 1 with data in track 32\n"
            "              d88cut writes the 1024 bytes read, then 1280 zero bytes\n";
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.disk.build();
        const std::string out = info(bytes);
        const std::string head = out.substr(0, out.find("  cuts, in d88cut's order:\n"));
        EXPECT_EQ(out.substr(head.size()), c.lines.text()) << out;
    }
}

// d88cut on the same faulty disk: no line and no file for the cut d88info
// calls not cut; for the run it says ends early after n bytes, a file whose
// bytes from n on are zeros, the bytes before them the sectors read.
TEST_F(InfoTest, D88cutDoesWhatD88infoSays)
{
    DiskBuilder disk = diskA();
    disk.removeSector(31, 4).removeSector(31, 1);
    const Bytes bytes = disk.build();
    const std::string out = info(bytes);
    EXPECT_NE(out.find(cutLine("MUS02", 31, 4, 1536, nullptr, "not cut")), std::string::npos) << out;
    const Bytes written = padded(runPattern(30, 13, 4), 1792);
    EXPECT_NE(out.find(cutLine("MUS01", 30, 13, 1792, &written, "ends early at track 31 sector 1\n")),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("d88cut writes the 1024 bytes read, then 768 zero bytes\n"), std::string::npos) << out;

    const char* d88cutExe = std::getenv("D88CUT_EXE");
    const std::filesystem::path d88cut =
        d88cutExe != nullptr && *d88cutExe != '\0' ? std::filesystem::path(d88cutExe) : D88CUT_DEFAULT_EXE;
    const ProcessResult cut = runProcess(d88cut, {d88cut.string(), imagePath()}, workDir(), launcher);
    EXPECT_EQ(cut.exitStatus, 0);
    const std::string cutOut = asText(cut.out);
    EXPECT_NE(cutOut.find("cutting ... MUS01\n"), std::string::npos);
    EXPECT_EQ(cutOut.find("MUS02"), std::string::npos);
    EXPECT_EQ(filesLeft().count("MUS02"), 0U);
    Bytes expected = runPattern(30, 13, 4);
    expected.resize(1792, 0);
    EXPECT_TRUE(sameBytes(fileLeft("MUS01"), expected));
}

// ---- Tracks ----------------------------------------------------------------

TEST_F(InfoTest, TracksListsEverySectorWithItsDataSize)
{
    DiskBuilder disk;
    disk.name("T").bootSector(0x7F).sector(1, sectorPlan(0, 1, 9, 0, Bytes(128, 0))).sectors(1, 1, 1);
    const std::string out = info(disk.build(), {"--tracks"});
    EXPECT_EQ(out, imagePath() + ": 1 disk\n"
                                 "\nDisk 0 \"T\"\n"
                                 "  offset 0 (0x0), 1376 bytes, media type 0x00 (2D)\n"
                                 "  2 tracks present: 0-1\n"
                                 "  conversion: a plain sector image would lose mixed sector sizes, tracks of "
                                 "different sector counts\n"
                                 "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n"
                                 "  sectors of each track present:\n"
                                 "  track 0 at 0x2B0 in the disk, 1 sector:\n"
                                 "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                                 "  track 1 at 0x3C0 in the disk, 2 sectors:\n"
                                 "      1  C 0 H 1 R 9 N 0      128 bytes\n"
                                 "      2  C 0 H 1 R 1 N 1      256 bytes\n");
}

TEST_F(InfoTest, TracksFlagsWhatIsUnusual)
{
    SectorPlan lying = sectorPlan(0, 1, 2, 1, Bytes(256, 0));
    SectorPlan zeroCount = sectorPlan(1, 0, 2, 1, Bytes(256, 0));
    zeroCount.sectorCount = 0;
    struct Case {
        const char* name;
        DiskBuilder disk;
        std::string listing;
    };
    std::vector<Case> cases;
    {
        Case c{"size code and data size differ", DiskBuilder(), {}};
        c.disk.sector(0, sectorPlan(0, 0, 1, 2, Bytes(256, 0)))
            .sector(0, sectorPlan(0, 0, 2, 1, Bytes(128, 0)))
            .sector(0, sectorPlan(0, 0, 3, 200, Bytes(16, 0)));
        c.listing =
            "  track 0 at 0x2B0 in the disk, 3 sectors:\n"
            "      1  C 0 H 0 R 1 N 2      256 bytes  size code N 2 means 512 bytes\n"
            "      2  C 0 H 0 R 2 N 1      128 bytes  size code N 1 means 256 bytes\n"
            "      3  C 0 H 0 R 3 N 200     16 bytes  size code N 200 is no real size\n";
        cases.push_back(c);
    }
    {
        Case c{"same identification twice", DiskBuilder(), {}};
        c.disk.sectors(0, 1, 2).sectors(0, 1, 1);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 3 sectors:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "      2  C 0 H 0 R 2 N 1      256 bytes\n"
            "      3  C 0 H 0 R 1 N 1      256 bytes  same ID as sector 1, so never found\n";
        cases.push_back(c);
    }
    {
        // Track 0 holds two sectors, but its headers count three: the
        // listing reads track 1's first header as a third.
        Case c{"sector count too large", DiskBuilder(), {}};
        SectorPlan first = sectorPlan(0, 0, 1, 1, Bytes(256, 0));
        first.sectorCount = 3;
        SectorPlan second = sectorPlan(0, 0, 2, 1, Bytes(256, 0));
        second.sectorCount = 3;
        c.disk.sector(0, first).sector(0, second).sectors(1, 1, 1);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 3 sectors:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "      2  C 0 H 0 R 2 N 1      256 bytes\n"
            "      3  C 0 H 1 R 1 N 1      256 bytes\n"
            "    the headers give 3 sectors, but only 2 fit before the next track\n"
            "  track 1 at 0x4D0 in the disk, 1 sector:\n"
            "      1  C 0 H 1 R 1 N 1      256 bytes\n";
        cases.push_back(c);
    }
    {
        Case c{"sector count too small", DiskBuilder(), {}};
        SectorPlan first = sectorPlan(0, 0, 1, 1, Bytes(256, 0));
        first.sectorCount = 1;
        c.disk.sector(0, first).sector(0, lying).sectors(1, 1, 1);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 1 sector:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "    the headers give 1 sector, but 272 more bytes follow before the next track\n"
            "  track 1 at 0x4D0 in the disk, 1 sector:\n"
            "      1  C 0 H 1 R 1 N 1      256 bytes\n";
        cases.push_back(c);
    }
    {
        Case c{"headers disagree", DiskBuilder(), {}};
        c.disk.sectors(2, 1, 1).sector(2, zeroCount).sectors(2, 3, 3);
        c.listing =
            "  track 2 at 0x2B0 in the disk, 3 sectors:\n"
            "      1  C 1 H 0 R 1 N 1      256 bytes\n"
            "      2  C 1 H 0 R 2 N 1      256 bytes\n"
            "      3  C 1 H 0 R 3 N 1      256 bytes\n"
            "    the headers disagree on the number of sectors in the track: 3, 0\n"
            "    a search ends at sector 2, whose header gives 0 sectors: no sector from there on is found\n";
        cases.push_back(c);
    }
    {
        Case c{"size codes at the edge of a real size", DiskBuilder(), {}};
        c.disk.sector(0, sectorPlan(0, 0, 1, 23, Bytes(16, 0))).sector(0, sectorPlan(0, 0, 2, 24, Bytes(16, 0)));
        c.listing =
            "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
            "      1  C 0 H 0 R 1 N 23      16 bytes  size code N 23 means 1073741824 bytes\n"
            "      2  C 0 H 0 R 2 N 24      16 bytes  size code N 24 is no real size\n";
        cases.push_back(c);
    }
    {
        // Only the first of equal identifications is ever found, and each
        // later one names it once; N counts in the identification.
        Case c{"three equal identifications, one differing in N", DiskBuilder(), {}};
        c.disk.sectors(0, 1, 1).sectors(0, 1, 1).sectors(0, 1, 1).sector(0, sectorPlan(0, 0, 1, 0, Bytes(128, 0)));
        c.listing =
            "  track 0 at 0x2B0 in the disk, 4 sectors:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "      2  C 0 H 0 R 1 N 1      256 bytes  same ID as sector 1, so never found\n"
            "      3  C 0 H 0 R 1 N 1      256 bytes  same ID as sector 1, so never found\n"
            "      4  C 0 H 0 R 1 N 0      128 bytes\n";
        cases.push_back(c);
    }
    {
        // The walk ends at the header that matches its own count: the
        // first header's larger count is no file end.
        Case c{"the last header's count ends the walk", DiskBuilder(), {}};
        SectorPlan first = sectorPlan(0, 0, 1, 1, Bytes(256, 0));
        first.sectorCount = 4;
        SectorPlan second = sectorPlan(0, 0, 2, 1, Bytes(256, 0));
        second.sectorCount = 2;
        c.disk.sector(0, first).sector(0, second);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "      2  C 0 H 0 R 2 N 1      256 bytes\n"
            "    the headers disagree on the number of sectors in the track: 4, 2\n";
        cases.push_back(c);
    }
    {
        // The last track runs into the disk's end, not into a next track.
        Case c{"data past the end of the disk", DiskBuilder(), {}};
        c.disk.sectors(0, 1, 1).sectors(1, 1, 1).diskSize(0x2B0 + 272 + 100);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 1 sector:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "  track 1 at 0x3C0 in the disk, 1 sector:\n"
            "      1  C 0 H 1 R 1 N 1      256 bytes\n"
            "    the data of the last sector runs 172 bytes past the end of the disk\n";
        cases.push_back(c);
    }
    {
        // A track at exactly the disk's end is inside the disk: it is
        // listed, from the bytes that follow (here the file's end).
        Case c{"track at the disk's end", DiskBuilder(), {}};
        c.disk.sectors(0, 1, 1).trackOffset(5, 0x2B0 + 272);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 1 sector:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "  track 5 at 0x3C0 in the disk: no sector header can be read\n";
        cases.push_back(c);
    }
    {
        // A search ends at a header that gives 0 sectors; the listing goes on
        // to where the file ends.
        Case c{"every header gives 0 sectors", DiskBuilder(), {}};
        c.disk.sectors(0, 1, 2).changeSectors(0, [](SectorPlan& plan) { plan.sectorCount = 0; });
        c.listing =
            "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "      2  C 0 H 0 R 2 N 1      256 bytes\n"
            "    the file ends after sector 2; the headers give 0 sectors\n"
            "    a search ends at sector 1, whose header gives 0 sectors: no sector from there on is found\n";
        cases.push_back(c);
    }
    {
        // Headers inside the disk size but past the file's end: nothing is
        // listed, whatever the listing's memory held before.
        Case c{"track past the end of the file", DiskBuilder(), {}};
        c.disk.sectors(0, 1, 2).trackOffset(3, 0x2B0 + 2 * 272 + 16).diskSize(0x1000);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "      2  C 0 H 0 R 2 N 1      256 bytes\n"
            "    the headers give 2 sectors, but 16 more bytes follow before the next track\n"
            "  track 3 at 0x4E0 in the disk: no sector header can be read\n";
        cases.push_back(c);
    }
    {
        Case c{"track outside the disk", DiskBuilder(), {}};
        c.disk.sectors(0, 1, 1).trackOffset(3, 0x9000);
        c.listing =
            "  track 0 at 0x2B0 in the disk, 1 sector:\n"
            "      1  C 0 H 0 R 1 N 1      256 bytes\n"
            "  track 3 at 0x9000 in the disk: starts outside the disk, not read\n";
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = info(c.disk.build(), {"--tracks"});
        const std::size_t at = out.find("  sectors of each track present:\n");
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(at), "  sectors of each track present:\n" + c.listing) << out;
    }
}

// 255 and 256 headers that end at their own count are whole tracks, not a
// listing that stopped or a file that ended; a 257th header past a count
// of 256 is beyond what the listing holds.
TEST_F(InfoTest, TracksOfManyHeadersEndAtTheirCount)
{
    struct Case {
        const char* name;
        int headers;
        int count;
        std::string last;
    };
    const Case cases[] = {
        {"255 headers", 255, 255, "    255  C 0 H 0 R 255 N 0      0 bytes  size code N 0 means 128 bytes\n"},
        {"256 headers", 256, 256, "    256  C 0 H 0 R 0 N 0        0 bytes  size code N 0 means 128 bytes\n"},
        {"a count past the listing", 257, 300,
         "    256  C 0 H 0 R 0 N 0        0 bytes  size code N 0 means 128 bytes\n"
         "    the listing stops after 256 headers; the headers give 300 sectors\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk;
        for (int i = 1; i <= c.headers; ++i) {
            SectorPlan plan = sectorPlan(0, 0, static_cast<std::uint8_t>(i), 0, {});
            plan.sectorCount = static_cast<std::uint16_t>(c.count);
            disk.sector(0, plan);
        }
        const std::string out = info(disk.build(), {"--tracks"});
        const std::string listed = std::to_string(std::min(c.headers, 256)) + " sectors:\n";
        EXPECT_NE(out.find("  track 0 at 0x2B0 in the disk, " + listed), std::string::npos) << out;
        EXPECT_EQ(out.substr(out.size() - c.last.size()), c.last) << out.substr(out.size() - 300);
    }
}

TEST_F(InfoTest, TracksShowsAListingCutShortByTheEndOfTheFile)
{
    Bytes bytes = DiskBuilder().sectors(0, 1, 4).build();
    bytes.resize(0x2B0 + 2 * (16 + 256) + 10);
    const std::string out = info(bytes, {"--tracks"});
    const std::size_t at = out.find("  sectors of each track present:\n");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at), "  sectors of each track present:\n"
                              "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
                              "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                              "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                              "    the file ends after sector 2; the headers give 4 sectors\n");
}

}  // namespace

namespace {

// ---- What is lost and what stays in its place -----------------------------

TEST_F(InfoTest, StandardOutputThatCannotBeWrittenFailsTheRun)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "/dev/full is a Linux device, not a Windows one";
    }
    const std::string path = image(diskA().build());
    const std::vector<std::vector<std::string>> cases = {{path}, {"--tracks", path}, {"--summary", path},
                                                         {"--json", path}, {"--help"}, {"--version"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProcessResult result = run(arguments, "/dev/full");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(asText(result.err), "d88info: standard output was not written: No space left on device\n");
        EXPECT_TRUE(filesLeft().empty());
    }

    // The note on a FIFO passed by flushes what the report wrote before it,
    // and that failed write fails the run, though nothing is written after
    // it (and its reason is no longer known at the end).
    put("t/a.d88", diskA().build());
    ASSERT_EQ(mkfifo((imageDir() / "t/b.d88").c_str(), 0600), 0);
    const ProcessResult result = run({(imageDir() / "t").string()}, "/dev/full");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.err), "d88info: passed by '" + (imageDir() / "t/b.d88").string() +
                                      "': not a regular file\n"
                                      "d88info: standard output was not written\n");
    EXPECT_TRUE(filesLeft().empty());
}

// A lone "-" names a path, as it does for most programs, not an option.
TEST_F(InfoTest, LoneDashIsAPath)
{
    writeFile(workDir() / "-", diskA().build());
    const ProcessResult result = run({"--summary", "-"});
    std::filesystem::remove(workDir() / "-");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.err), "");
    EXPECT_EQ(asText(result.out), " 1  A 6/6                    DISK A                              -\n"
                                  "1 image: 1 Disk A with every cut complete, 0 Disk A with a cut short or not made, "
                                  "0 Disk B, 0 unreadable\n");
}

// ---- The track table ---------------------------------------------------------

TEST_F(InfoTest, TracksPresentReachTheEndOfTheTable)
{
    DiskBuilder disk;
    disk.bootSector(0x7F).sectors(162, 1, 1).sectors(163, 1, 1);
    const std::string out = info(disk.build(), {"--tracks"});
    EXPECT_NE(out.find("  3 tracks present: 0, 162-163\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  track 163 at 0x4D0 in the disk, 1 sector:\n"
                       "      1  C 81 H 1 R 1 N 1     256 bytes\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("track table"), std::string::npos) << out;
    const std::string json = info(disk.build(), {"--json"});
    EXPECT_NE(json.find("\"tracks\":[0,162,163],"), std::string::npos) << json;
}

// Many writers end the track table where the first track starts; the
// entries past it are bytes of that track, and d88info shows none of them
// as a track.
TEST_F(InfoTest, TableEntriesPastTheFirstTrackAreNotTracks)
{
    struct Case {
        const char* name;
        int entries;
        std::string present;
        std::string table;
    };
    const Case cases[] = {
        {"160 entries", 160, "  2 tracks present: 0-1\n",
         "  track table: 160 entries, ending where the first track starts (0x2A0); entries 160-163 are not "
         "tracks\n"},
        {"163 entries", 163, "  2 tracks present: 0-1\n",
         "  track table: 163 entries, ending where the first track starts (0x2AC); entry 163 is not a track\n"},
        {"164 entries", 164, "  2 tracks present: 0-1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskBuilder disk;
        disk.trackTableEntries(c.entries).bootSector(0x7F).sectors(1, 1, 1);
        const Bytes bytes = disk.build();
        const std::string out = info(bytes, {"--tracks"});
        EXPECT_NE(out.find(c.present + c.table + "  conversion: plain (2 tracks \xC3\x97 1 sector \xC3\x97 256 bytes, MFM)\n"
                           "  boot sector: first byte 0x7F"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("  track 16"), std::string::npos) << out;
        EXPECT_EQ(out.find("  track 1 at "), out.rfind("  track ")) << out;

        const std::string json = info(bytes, {"--json"});
        EXPECT_NE(json.find("\"tracks\":[0,1],"), std::string::npos) << json;
    }
    // d88cut reads what its reader reads: track 160 is the bytes of the
    // boot sector's header, C 0 H 0 R 1 N 1, as an offset.
    DiskBuilder disk;
    disk.trackTableEntries(160).bootSector(0xF3);
    const std::string out = info(disk.build());
    EXPECT_NE(out.find("  1 track present: 0\n"), std::string::npos) << out;
}

// ---- The full report ----------------------------------------------------------

TEST_F(InfoTest, NoteOnTheDiskLimitOnlyAtTheLimit)
{
    std::vector<Bytes> disks(63, DiskBuilder().bootSector(0x7F).build());
    const std::string out = info(concat(disks));
    EXPECT_EQ(out.rfind(imagePath() + ": 63 disks\n\nDisk 0 ", 0), 0U) << out.substr(0, 200);
    EXPECT_EQ(out.find("at most 64 disks"), std::string::npos);
}

}  // namespace
