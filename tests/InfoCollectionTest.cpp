// d88info over folder trees that each test makes in a fresh directory: the
// order of the walk, which files it takes and which it passes by, the
// summary's lines and totals, the JSON Lines read back with a strict
// parser, and the exit status. The tree lies in ../images, seen from the
// working directory the program runs in, which must stay empty.
//
// A Windows build (D88INFO_EXE with D88CUT_LAUNCHER, under wine) runs the
// same cases but those that need FIFOs, symbolic links or paths that are not
// valid UTF-8, which it skips with a message.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ByteCompare.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/JsonValue.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/Mounts.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/Terminal.h"
#include "tests/support/ZipBuilder.h"

namespace {

// Where the images folder is from the working directory.
const std::string images = "../images/";

Bytes otherDisk() { return DiskBuilder().name("OTHER").bootSector(0x00).build(); }
Bytes noBootSector() { return DiskBuilder().name("NO BOOT").sectors(1, 1, 1).build(); }
Bytes textFile() { return Bytes(100, 'x'); }

// A Disk A whose MUS01 ends early at track 31 sector 1 and whose MUS02
// cannot be cut.
Bytes faultyDiskA() { return diskA().removeSector(31, 1).removeSector(31, 4).build(); }

class InfoCollectionTest : public ProgramTest {
protected:
    InfoCollectionTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}

    // Runs d88info and checks that it wrote nothing.
    ProcessResult info(const std::vector<std::string>& arguments)
    {
        ProcessResult result = run(arguments);
        EXPECT_TRUE(filesLeft().empty());
        return result;
    }

    // A tree of every kind of image, with names the walk takes and names it
    // passes by, and folders whose names sort among the files'.
    void makeTree()
    {
        put("tree/B.D88", diskB());
        put("tree/a.d88", diskA().build());
        put("tree/b/inner/deep.d77", faultyDiskA());
        put("tree/b/set.88d", concat({diskA().build(), diskB()}));
        put("tree/b.d88", otherDisk());
        put("tree/c.D68", noBootSector());
        put("tree/d.d88.bak", diskA().build());
        put("tree/e.d8", diskA().build());
        put("tree/f.d88x", diskA().build());
        put("tree/junk.d88", textFile());
        put("tree/notes.txt", diskA().build());
        put("tree/three.d88", concat({diskA().build(), otherDisk(), diskB()}));
        put("tree/x.d88/y.d88", diskB());
        std::filesystem::create_directories(imageDir() / "tree/empty");
    }
};

// The lines of makeTree's summary, in walk order: names sorted by their
// bytes at each level (upper case first, folder b before file b.d88), a
// folder walked where its name falls, also one named like an image.
const std::string treeSummary = " 1  B                        DISK B                              ../images/tree/B.D88\n"
                                " 1  A 6/6                    DISK A                              ../images/tree/a.d88\n"
                                " 1  A 4/6 1s 1n              DISK A                              ../images/tree/b/inner/deep.d77\n"
                                " 2  A 6/6       B            DISK A            DISK B            ../images/tree/b/set.88d\n"
                                " 1  other                    OTHER                               ../images/tree/b.d88\n"
                                " 1  no boot                  NO BOOT                             ../images/tree/c.D68\n"
                                " 0  no disks                                                     ../images/tree/junk.d88\n"
                                " 3  A 6/6       other       B  DISK A            OTHER             DISK B  ../images/tree/three.d88\n"
                                " 1  B                        DISK B                              ../images/tree/x.d88/y.d88\n";

// ---- Summary ---------------------------------------------------------------

TEST_F(InfoCollectionTest, SummaryListsTheTreeInNameOrderWithTotals)
{
    makeTree();
    const ProcessResult result = info({"--summary", images + "tree"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.err), "");
    EXPECT_EQ(asText(result.out), treeSummary + totals(9, 3, 1, 4, 0));
}

// A path named on the command line is read whatever its name, in the order
// given; a folder's path may end with its separator.
TEST_F(InfoCollectionTest, NamedPathsAreReadInTheirOrderWhateverTheirNames)
{
    makeTree();
    const ProcessResult result =
        info({"--summary", images + "tree/notes.txt", images + "tree/b/", images + "tree/e.d8"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.err), "");
    EXPECT_EQ(asText(result.out), " 1  A 6/6                    DISK A                              ../images/tree/notes.txt\n"
                                  " 1  A 4/6 1s 1n              DISK A                              ../images/tree/b/inner/deep.d77\n"
                                  " 2  A 6/6       B            DISK A            DISK B            ../images/tree/b/set.88d\n"
                                  " 1  A 6/6                    DISK A                              ../images/tree/e.d8\n" +
                                      totals(4, 3, 1, 1, 0));
}

// A path named twice is read twice, each time as a whole: a folder, named
// again after the walk through it has ended, is walked again, and so is a
// folder inside it named after it.
TEST_F(InfoCollectionTest, PathNamedTwiceIsReadTwice)
{
    put("twice/a.d88", diskA().build());
    put("twice/in/b.d88", diskB());
    const std::string aRow = " 1  A 6/6                    DISK A                              ../images/twice/a.d88\n";
    const std::string bRow = " 1  B                        DISK B                              ../images/twice/in/b.d88\n";
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string out;
    };
    const Case cases[] = {
        {"the same folder", {images + "twice", images + "twice"}, aRow + bRow + aRow + bRow + totals(4, 2, 0, 2, 0)},
        {"a folder, then a folder inside it", {images + "twice", images + "twice/in"},
         aRow + bRow + bRow + totals(3, 1, 0, 2, 0)},
        {"the same image", {images + "twice/a.d88", images + "twice/a.d88"}, aRow + aRow + totals(2, 2, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--summary"};
        arguments.insert(arguments.end(), c.paths.begin(), c.paths.end());
        const ProcessResult result = info(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.out), c.out);
        EXPECT_EQ(asText(result.err), "");
    }
}

// A name that is nothing but an ending is the ending's: a file named .d88
// is an image and one named .zip an archive, in a walked folder; a name one
// byte short of an ending, or without its dot, is passed by.
TEST_F(InfoCollectionTest, NameThatIsOnlyAnEndingIsTaken)
{
    put("dot/.d88", diskA().build());
    put("dot/.88D", diskB());
    put("dot/.zip", ZipBuilder().member(storedMember("in.d88", diskB("DISK IN"))).build());
    put("dot/d88", diskA().build());
    put("dot/.d8", diskA().build());
    put("dot/zip", diskA().build());
    const ProcessResult result = info({"--summary", images + "dot"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), " 1  B                        DISK B                              ../images/dot/.88D\n"
                                  " 1  A 6/6                    DISK A                              ../images/dot/.d88\n"
                                  " 1  B                        DISK IN                             ../images/dot/.zip (member in.d88)\n" +
                                      totals(3, 1, 0, 2, 0));
    EXPECT_EQ(asText(result.err), "");
}

// On Windows the names found are joined to a folder with the separator
// its path was written with, the backslash when it has none.
TEST_F(InfoCollectionTest, WindowsPathKeepsItsSeparator)
{
    if (!windowsBuild()) {
        GTEST_SKIP() << "a backslash separates folders on Windows only";
    }
    put("w/a.d88", diskA().build());
    put("w/sub/b.d88", diskB());
    const ProcessResult result = info({"--summary", "..\\images\\w", "..\\images/w"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), " 1  A 6/6                    DISK A                              ..\\images\\w\\a.d88\n"
                                  " 1  B                        DISK B                              ..\\images\\w\\sub\\b.d88\n"
                                  " 1  A 6/6                    DISK A                              ..\\images/w/a.d88\n"
                                  " 1  B                        DISK B                              ..\\images/w/sub/b.d88\n" +
                                      totals(4, 2, 0, 2, 0));

    // A path on a drive without a backslash after the colon lies in the
    // drive's current folder, and keeps its form: the names found are joined
    // to it as to any other. Wine's drive Z: is this machine's root, on which
    // the folder the program runs in lies.
    const ProcessResult drive =
        runProcess(program, {program.string(), "--summary", "Z:sub", "Z:a.d88"}, imageDir() / "w", launcher);
    EXPECT_EQ(drive.exitStatus, 0);
    EXPECT_EQ(asText(drive.err), "");
    EXPECT_EQ(asText(drive.out), " 1  B                        DISK B                              Z:sub\\b.d88\n"
                                 " 1  A 6/6                    DISK A                              Z:a.d88\n" +
                                     totals(2, 1, 0, 1, 0));
    // The drive alone (d88info D:) is its current folder, walked as one.
    const ProcessResult bare = runProcess(program, {program.string(), "--summary", "Z:"}, imageDir() / "w", launcher);
    EXPECT_EQ(bare.exitStatus, 0);
    EXPECT_EQ(asText(bare.err), "");
    EXPECT_EQ(asText(bare.out), " 1  A 6/6                    DISK A                              Z:a.d88\n"
                                " 1  B                        DISK B                              Z:sub\\b.d88\n" +
                                    totals(2, 1, 0, 1, 0));
}

TEST_F(InfoCollectionTest, ExitStatusTellsWhetherEveryImageWasRead)
{
    makeTree();
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"an empty folder", {images + "tree/empty"}, 0, totals(0, 0, 0, 0, 0), ""},
        {"an image", {images + "tree/a.d88"}, 0, " 1  A 6/6                    DISK A                              ../images/tree/a.d88\n" + totals(1, 1, 0, 0, 0),
         ""},
        {"a missing path between two images",
         {images + "tree/a.d88", images + "tree/missing.d88", images + "tree/B.D88"},
         1,
         " 1  A 6/6                    DISK A                              ../images/tree/a.d88\n"
         " -  unreadable                                                   ../images/tree/missing.d88\n"
         " 1  B                        DISK B                              ../images/tree/B.D88\n" +
             totals(3, 1, 0, 1, 1),
         "d88info: cannot open the image '../images/tree/missing.d88': no such file or folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--summary"};
        arguments.insert(arguments.end(), c.paths.begin(), c.paths.end());
        const ProcessResult result = info(arguments);
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_EQ(asText(result.out), c.out);
        EXPECT_EQ(asText(result.err), c.err);
    }
}

// Names in Japanese, folder and file, named and found, come out as the
// UTF-8 bytes they were given in.
TEST_F(InfoCollectionTest, JapaneseNamesComeOutAsTheyWentIn)
{
    const std::string folder = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";      // 日本語
    const std::string file = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF";  // ディスク
    put(folder + "/" + file + ".d88", diskA().build());
    put(folder + "/" + folder + "/B.d88", diskB());
    const ProcessResult result = info({"--summary", images + folder, images + folder + "/" + file + ".d88"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.err), "");
    EXPECT_EQ(asText(result.out), " 1  A 6/6                    DISK A                              ../images/" + folder + "/" + file + ".d88\n" +
                                      " 1  B                        DISK B                              ../images/" + folder + "/" + folder + "/B.d88\n" +
                                      " 1  A 6/6                    DISK A                              ../images/" + folder + "/" + file + ".d88\n" +
                                      totals(3, 2, 0, 1, 0));

    const ProcessResult json = info({"--json", images + folder + "/" + file + ".d88"});
    EXPECT_EQ(json.exitStatus, 0);
    const JsonValue line = parseJson(asText(json.out));
    EXPECT_EQ(line["path"].text, images + folder + "/" + file + ".d88");
    EXPECT_FALSE(line.has("pathHex"));
}

// ---- Full report -----------------------------------------------------------

// Several images give the report of each, a blank line apart, each
// starting with its path, exactly as a run on that image alone.
TEST_F(InfoCollectionTest, FullReportOfSeveralImagesIsTheReportOfEach)
{
    put("set/1.d88", concat({diskA().build(), diskB()}));
    put("set/2.d88", faultyDiskA());
    put("set/3.d88", textFile());
    const std::vector<std::string> each = {images + "set/1.d88", images + "set/2.d88", images + "set/3.d88"};
    std::string expected;
    for (const std::string& path : each) {
        const ProcessResult alone = info({path});
        ASSERT_EQ(alone.exitStatus, 0);
        const std::string out = asText(alone.out);
        EXPECT_EQ(out.rfind(path + ": ", 0), 0U) << out;
        expected += (expected.empty() ? "" : "\n") + out;
    }
    const ProcessResult walked = info({images + "set"});
    EXPECT_EQ(walked.exitStatus, 0);
    EXPECT_EQ(asText(walked.err), "");
    EXPECT_EQ(asText(walked.out), expected);

    const ProcessResult withTracks = info({"--tracks", images + "set"});
    EXPECT_NE(asText(withTracks.out).find("\n\n../images/set/2.d88: 1 disk\n"), std::string::npos);
    EXPECT_NE(asText(withTracks.out).find("  sectors of each track present:\n"), std::string::npos);
}

// ---- JSON ------------------------------------------------------------------

// Every line is one object that a strict parser reads back, with the facts
// of its image.
TEST_F(InfoCollectionTest, JsonGivesOneObjectPerImageWithItsFacts)
{
    // A disk name of 16 bytes with a quote, a backslash, a line end, a
    // control character and Shift_JIS bytes, which are no UTF-8: テス, whose
    // first bytes are continuation bytes without a lead, then characters
    // whose first bytes would start a UTF-8 sequence that a later byte
    // breaks (E0 80 is 烙, 81 41 is 、, E3 81 is 縺). It is read as the
    // text of those characters, escaped as JSON needs.
    const Bytes name = {'Q', '"', '\\', '\n', 0x01, 0x83, 0x65, 0x83, 0x58, 0xE0, 0x80, 0x81, 'A', 0xE3, 0x81, 'A'};
    const Bytes namedB = DiskBuilder().rawName(name).mediaType(0x20).bootSector(0x7F).build();
    put("j/1.d88", concat({faultyDiskA(), namedB}));
    put("j/2.d88", concat({otherDisk(), noBootSector()}));
    put("j/3.d88", textFile());
    const ProcessResult result = info({"--json", images + "j", images + "j/missing.d88"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.err), "");
    const std::vector<std::string> lines = linesOf(asText(result.out));
    ASSERT_EQ(lines.size(), 4U) << asText(result.out);
    std::vector<JsonValue> objects(lines.size());
    std::transform(lines.begin(), lines.end(), objects.begin(), parseJson);

    {
        SCOPED_TRACE("a faulty Disk A and a Disk B");
        const JsonValue& image = objects[0];
        EXPECT_EQ(image.keys, (std::vector<std::string>{"path", "size", "disks"}));
        EXPECT_EQ(image["path"].text, "../images/j/1.d88");
        EXPECT_EQ(image["size"].integer(), static_cast<long long>(faultyDiskA().size() + namedB.size()));
        ASSERT_EQ(image["disks"].items.size(), 2U);

        const JsonValue& a = image["disks"][0];
        EXPECT_EQ(a.keys, (std::vector<std::string>{"index", "offset", "size", "mediaType", "media", "writeProtected",
                                                     "name", "nameEncoding", "tracks", "bootByte", "kind", "cuts",
                                                     "conversion"}));
        EXPECT_EQ(a["media"].text, "2D");
        EXPECT_FALSE(a["writeProtected"].boolean);
        EXPECT_EQ(a["index"].integer(), 0);
        EXPECT_EQ(a["offset"].integer(), 0);
        EXPECT_EQ(a["size"].integer(), static_cast<long long>(faultyDiskA().size()));
        EXPECT_EQ(a["name"].text, "DISK A");
        EXPECT_EQ(a["nameEncoding"].text, "ascii");
        EXPECT_EQ(a["bootByte"].integer(), 0xF3);
        EXPECT_EQ(a["kind"].text, "diskA");
        std::vector<long long> tracks(a["tracks"].items.size());
        std::transform(a["tracks"].items.begin(), a["tracks"].items.end(), tracks.begin(),
                       [](const JsonValue& track) { return track.integer(); });
        EXPECT_EQ(tracks, (std::vector<long long>{0, 28, 29, 30, 31, 32}));

        const JsonValue& cuts = a["cuts"];
        ASSERT_EQ(cuts.items.size(), 6U);
        const char* files[] = {"DRIVER", "MUS00", "MUS01", "MUS02", "MUS03", "MUS04"};
        const char* states[] = {"complete", "complete", "short", "notCut", "complete", "complete"};
        const long long read[] = {2560, 4608, 1024, 0, 768, 2304};
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(files[i]);
            EXPECT_EQ(cuts[i]["file"].text, files[i]);
            EXPECT_EQ(cuts[i]["state"].text, states[i]);
            EXPECT_EQ(cuts[i]["bytesRead"].integer(), read[i]);
            EXPECT_EQ(cuts[i].has("stop"), std::string(states[i]) != "complete");
            EXPECT_EQ(cuts[i].has("problem"), std::string(states[i]) != "complete");
        }
        EXPECT_EQ(cuts[2].keys, (std::vector<std::string>{"file", "track", "sector", "length", "state", "bytesRead",
                                                          "sha1", "stop", "problem"}));
        EXPECT_EQ(cuts[3].keys, (std::vector<std::string>{"file", "track", "sector", "length", "state", "bytesRead",
                                                          "stop", "problem"}));
        EXPECT_EQ(cuts[2]["track"].integer(), 30);
        EXPECT_EQ(cuts[2]["sector"].integer(), 13);
        EXPECT_EQ(cuts[2]["length"].integer(), 1792);
        const JsonValue& stop = cuts[2]["stop"];
        EXPECT_EQ(stop.keys, (std::vector<std::string>{"track", "c", "h", "r"}));
        EXPECT_EQ(stop["track"].integer(), 31);
        EXPECT_EQ(stop["c"].integer(), 15);
        EXPECT_EQ(stop["h"].integer(), 1);
        EXPECT_EQ(stop["r"].integer(), 1);
        EXPECT_EQ(cuts[2]["problem"].text, "no sector C 15 H 1 R 1 N 1 with data in track 31");
        EXPECT_EQ(cuts[3]["stop"]["r"].integer(), 4);
        // The verdict on a plain sector image, its losses by name.
        const JsonValue& conversion = a["conversion"];
        EXPECT_EQ(conversion.keys,
                  (std::vector<std::string>{"plain", "tracks", "sectorsPerTrack", "sectorSize", "fmSectors",
                                            "mixedSizes", "unevenTracks", "crcErrors", "otherErrors", "deletedMarks",
                                            "duplicateIds", "missingTracks", "sectorsPastEnd", "countDisagrees"}));
        EXPECT_FALSE(conversion["plain"].boolean);
        EXPECT_TRUE(conversion["missingTracks"].boolean);
        EXPECT_FALSE(conversion["fmSectors"].boolean);
        EXPECT_EQ(conversion["tracks"].integer(), 6);

        const JsonValue& b = image["disks"][1];
        EXPECT_EQ(b.keys, (std::vector<std::string>{"index", "offset", "size", "mediaType", "media", "writeProtected",
                                                     "name", "nameHex", "nameEncoding", "tracks", "bootByte", "kind",
                                                     "conversion"}));
        EXPECT_EQ(b["media"].text, "2HD");
        EXPECT_EQ(b["index"].integer(), 1);
        EXPECT_EQ(b["offset"].integer(), static_cast<long long>(faultyDiskA().size()));
        EXPECT_EQ(b["mediaType"].integer(), 0x20);
        EXPECT_EQ(b["name"].text, "Q\"\\\n\x01\xE3\x83\x86\xE3\x82\xB9\xE7\x83\x99\xE3\x80\x81\xE7\xB8\xBA"
                                  "A");
        EXPECT_EQ(b["nameEncoding"].text, "shift_jis");
        EXPECT_EQ(b["nameHex"].text, "51225C0A0183658358E0808141E38141");
        EXPECT_EQ(b["bootByte"].integer(), 0x7F);
        EXPECT_EQ(b["kind"].text, "diskB");
        EXPECT_TRUE(b["conversion"]["plain"].boolean);
        EXPECT_EQ(b["conversion"]["sectorsPerTrack"].integer(), 1);
        EXPECT_EQ(b["conversion"]["sectorSize"].integer(), 256);
    }
    {
        SCOPED_TRACE("a disk passed over and one without a boot sector");
        const JsonValue& disks = objects[1]["disks"];
        ASSERT_EQ(disks.items.size(), 2U);
        EXPECT_EQ(disks[0]["kind"].text, "passedOver");
        EXPECT_EQ(disks[0]["bootByte"].integer(), 0);
        EXPECT_FALSE(disks[0].has("cuts"));
        EXPECT_EQ(disks[1].keys, (std::vector<std::string>{"index", "offset", "size", "mediaType", "media",
                                                            "writeProtected", "name", "nameEncoding", "tracks",
                                                            "bootByte", "kind", "bootProblem", "conversion"}));
        EXPECT_TRUE(disks[1]["bootByte"].isNull());
        EXPECT_EQ(disks[1]["kind"].text, "noBootSector");
        EXPECT_EQ(disks[1]["bootProblem"].text, "track 0 is not in the image");
    }
    {
        SCOPED_TRACE("no D88, and a path that cannot be read");
        EXPECT_EQ(objects[2]["path"].text, "../images/j/3.d88");
        EXPECT_EQ(objects[2]["size"].integer(), 100);
        EXPECT_TRUE(objects[2]["disks"].items.empty());
        EXPECT_EQ(objects[3].keys, (std::vector<std::string>{"path", "reason"}));
        EXPECT_EQ(objects[3]["path"].text, "../images/j/missing.d88");
        EXPECT_EQ(objects[3]["reason"].text, "no such file or folder");
    }
}

// ---- Disk names ------------------------------------------------------------

std::string hexOf(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

// Disk names as an image holds them, one image each, against what every
// report shows: the full report's text between its quotes, the JSON's name
// read back, how it was read and its bytes, and the summary's column, cut
// to 16 columns between two characters or escapes and filled to its field
// by the columns the name takes on a terminal (a wide character takes two).
TEST_F(InfoCollectionTest, DiskNamesAreShownAsTheirCharactersInEveryReport)
{
    struct NameCase {
        const char* name;
        Bytes field;          // the bytes of the header's name field
        std::string report;   // between the full report's quotes
        std::string json;     // the JSON's name, read back
        std::string encoding;
        bool hex;             // nameHex beside it
        std::string summary;  // the summary's column
        std::size_t columns;  // the columns it takes there
    };
    const NameCase cases[] = {
        {"plain ASCII", {'D', 'I', 'S', 'K', ' ', '1'}, "DISK 1", "DISK 1", "ascii", false, "DISK 1", 6},
        {"ASCII quote and backslash", {'A', '"', '\\'}, "A\\\"\\\\", "A\"\\", "ascii", false, "A\\\"\\\\", 5},
        {"kana", {0x82, 0xA0, 0x82, 0xA2}, "あい", "あい", "shift_jis", true, "あい", 4},
        {"katakana", {0x83, 'h', 0x83, 0x89, 0x83, 'S', 0x83, 0x93}, "ドラゴン", "ドラゴン", "shift_jis", true,
         "ドラゴン", 8},
        {"kanji", {0x8A, 0xBF, 0x8E, 0x9A}, "漢字", "漢字", "shift_jis", true, "漢字", 4},
        {"half-width katakana", {0xB1, 0xB2, 0xB3}, "ｱｲｳ", "ｱｲｳ", "shift_jis", true, "ｱｲｳ", 3},
        {"NEC special character", {0x87, 0x40}, "①", "①", "shift_jis", true, "①", 1},
        {"IBM extension kanji", {0xFA, 0x5C}, "纊", "纊", "shift_jis", true, "纊", 2},
        {"trail byte 0x5C", {0x83, 0x5C}, "ソ", "ソ", "shift_jis", true, "ソ", 2},
        {"trail byte 0x7E", {0x83, 0x7E}, "ミ", "ミ", "shift_jis", true, "ミ", 2},
        {"sixteen bytes of wide characters",
         {0x83, 'h', 0x83, 0x89, 0x83, 'S', 0x83, 0x93, 0x83, 'h', 0x83, 0x89, 0x83, 'S', 0x83, 0x93},
         "ドラゴンドラゴン", "ドラゴンドラゴン", "shift_jis", true, "ドラゴンドラゴン", 16},
        {"a control character escaped, a wide one left out whole",
         {0x01, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 0x83, 'h'}, "\\x01ABCDEFGHIJKド",
         "\x01" "ABCDEFGHIJKド", "shift_jis", true, "\\x01ABCDEFGHIJK", 15},
        {"sixteen bytes ending in a lone lead byte",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0x83}, "ABCDEFGHIJKLMNO\\x83",
         "ABCDEFGHIJKLMNO\xC2\x83", "raw", true, "ABCDEFGHIJKLMNO", 15},
        {"a lead byte then zero", {'A', 0x83, 0, 0x5C}, "A\\x83", "A\xC2\x83", "raw", true, "A\\x83", 5},
        {"byte 0x80", {'A', 0x80}, "A\\x80", "A\xC2\x80", "raw", true, "A\\x80", 5},
        {"byte 0xA0", {0xA0}, "\\xA0", "\xC2\xA0", "raw", true, "\\xA0", 4},
        {"bytes 0xFD to 0xFF", {0xFD, 0xFE, 0xFF}, "\\xFD\\xFE\\xFF", "\xC3\xBD\xC3\xBE\xC3\xBF", "raw", true,
         "\\xFD\\xFE\\xFF", 12},
    };
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string relative = "names/" + std::string(1, static_cast<char>('a' + i)) + ".d88";
        put(relative, DiskBuilder().rawName(cases[i].field).bootSector(0x7F).build());
        paths.push_back(images + relative);
    }

    const ProcessResult report = info({images + "names"});
    EXPECT_EQ(report.exitStatus, 0);
    EXPECT_EQ(asText(report.err), "");
    const ProcessResult json = info({"--json", images + "names"});
    EXPECT_EQ(json.exitStatus, 0);
    const std::vector<std::string> jsonLines = linesOf(asText(json.out));
    ASSERT_EQ(jsonLines.size(), std::size(cases));
    const ProcessResult summary = info({"--summary", images + "names"});
    EXPECT_EQ(summary.exitStatus, 0);
    const std::vector<std::string> summaryLines = linesOf(asText(summary.out));
    ASSERT_EQ(summaryLines.size(), std::size(cases) + 1);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const NameCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string shown = paths[i] + ": 1 disk\n\nDisk 0 \"" + c.report + "\"\n";
        EXPECT_NE(asText(report.out).find(shown), std::string::npos) << shown;

        const JsonValue disk = parseJson(jsonLines[i])["disks"][0];
        EXPECT_EQ(disk["name"].text, c.json);
        EXPECT_EQ(disk["nameEncoding"].text, c.encoding);
        ASSERT_EQ(disk.has("nameHex"), c.hex);
        if (c.hex) {
            const Bytes name(c.field.begin(), std::find(c.field.begin(), c.field.end(), 0));
            EXPECT_EQ(disk["nameHex"].text, hexOf(name));
        }

        EXPECT_EQ(summaryLines[i], " 1  B                        " + c.summary + std::string(34 - c.columns, ' ') +
                                       "  " + paths[i]);
    }
}

// Two disks of wide names: each name's place is filled by its columns on a
// terminal, so the next name and the path stand where they stand for any
// other names.
TEST_F(InfoCollectionTest, SummaryColumnsLineUpForWideNames)
{
    const Bytes katakana = {0x83, 'h', 0x83, 0x89, 0x83, 'S', 0x83, 0x93};  // ドラゴン
    const Bytes kanji = {0x8A, 0xBF, 0x8E, 0x9A};                            // 漢字
    put("wide/a.d88", concat({DiskBuilder().rawName(katakana).bootSector(0x7F).build(),
                              DiskBuilder().rawName(kanji).bootSector(0x7F).build()}));
    put("wide/b.d88", concat({diskB("DRAGON"), diskB("KANJI")}));
    const ProcessResult result = info({"--summary", images + "wide"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), " 2  B           B            ドラゴン          漢字              ../images/wide/a.d88\n"
                                  " 2  B           B            DRAGON            KANJI             ../images/wide/b.d88\n" +
                                      totals(2, 0, 0, 4, 0));
}

// ---- POSIX file system ------------------------------------------------------

// A FIFO with an image's name is passed by with a note, never opened (the
// run would wait for a writer); a link to a folder is not followed, a link
// to an image is read; a path named directly is read through its link.
TEST_F(InfoCollectionTest, WalkPassesByFifosAndLinksToFolders)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "FIFOs and symbolic links are POSIX's; the Windows build is not tried on them";
    }
    put("p/a.d88", diskA().build());
    put("p/sub/b.d88", diskB());
    put("elsewhere/outside.d88", diskB());
    ASSERT_EQ(mkfifo((imageDir() / "p/fifo.d88").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink("sub", imageDir() / "p/folder-link");
    std::filesystem::create_directory_symlink("sub", imageDir() / "p/folder-link.d88");
    std::filesystem::create_symlink("a.d88", imageDir() / "p/image-link.d88");
    std::filesystem::create_symlink("elsewhere/outside.d88", imageDir() / "named-link");

    const ProcessResult result = info({"--summary", images + "p", images + "named-link"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), " 1  A 6/6                    DISK A                              ../images/p/a.d88\n"
                                  " 1  A 6/6                    DISK A                              ../images/p/image-link.d88\n"
                                  " 1  B                        DISK B                              ../images/p/sub/b.d88\n"
                                  " 1  B                        DISK B                              ../images/named-link\n" +
                                      totals(4, 2, 0, 2, 0));
    EXPECT_EQ(asText(result.err), "d88info: passed by '../images/p/fifo.d88': not a regular file\n");

    // Named directly, a FIFO is read as d88cut reads one, to its end, and
    // told by its bytes whatever its name: a Disk B here.
    if (windowsBuild()) {
        return;
    }
    ASSERT_EQ(mkfifo((imageDir() / "p/fifo.zip").c_str(), 0600), 0);
    for (const char* name : {"fifo.d88", "fifo.zip"}) {
        SCOPED_TRACE(name);
        const std::string path = images + "p/" + name;
        std::thread writer = writeFifoLater(imageDir() / "p" / name, diskB());
        const ProcessResult summary = info({"--summary", path});
        writer.join();
        EXPECT_EQ(summary.exitStatus, 0);
        EXPECT_EQ(asText(summary.out),
                  " 1  B                        DISK B                              " + path + "\n" + totals(1, 0, 0, 1, 0));
        EXPECT_EQ(asText(summary.err), "");
    }
}

// A link to a folder is not entered, on Windows neither, where wine shows a
// link of this machine's as a reparse point, as Windows shows a junction.
TEST_F(InfoCollectionTest, LinkToAFolderIsNotEntered)
{
    put("l/a.d88", diskA().build());
    put("elsewhere/b.d88", diskB());
    std::filesystem::create_directory_symlink("../elsewhere", imageDir() / "l/link");
    std::filesystem::create_directory_symlink("../elsewhere", imageDir() / "l/link.d88");
    const ProcessResult result = info({"--summary", images + "l"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), " 1  A 6/6                    DISK A                              ../images/l/a.d88\n" +
                                      totals(1, 1, 0, 0, 0));
    EXPECT_EQ(asText(result.err), "");
}

// A link found in a walk that leads nowhere is an image that cannot be
// read.
TEST_F(InfoCollectionTest, DanglingLinkIsAnImageThatCannotBeRead)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "symbolic links are POSIX's; the Windows build is not tried on them";
    }
    put("u/a.d88", diskA().build());
    std::filesystem::create_symlink("nowhere.d88", imageDir() / "u/dangling.d88");
    const ProcessResult dangling = info({"--summary", images + "u"});
    EXPECT_EQ(dangling.exitStatus, 1);
    EXPECT_EQ(asText(dangling.out), " 1  A 6/6                    DISK A                              ../images/u/a.d88\n"
                                    " -  unreadable                                                   ../images/u/dangling.d88\n" +
                                        totals(2, 1, 0, 0, 1));
    EXPECT_EQ(asText(dangling.err),
              "d88info: cannot open the image '../images/u/dangling.d88': no such file or folder\n");

}

// A file and a folder that their modes keep from being read: each is
// reported, the walk goes on, and the status is 1.
TEST_F(InfoCollectionTest, FileAndFolderWithoutReadPermissionAreReported)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "file modes are POSIX's; the Windows build is not tried on them";
    }
    put("m/a.d88", diskA().build());
    put("m/locked.d88", diskB());
    put("m/shut/b.d88", diskB());
    ASSERT_EQ(chmod((imageDir() / "m/locked.d88").c_str(), 0), 0);
    ASSERT_EQ(chmod((imageDir() / "m/shut").c_str(), 0), 0);
    // Root reads whatever the modes say, so run as root, the program runs
    // as an unprivileged user, who must reach the tree.
    std::filesystem::permissions(imageDir() / "m", std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
    const ProcessResult locked = runUnprivileged({"--summary", images + "m"});
    const ProcessResult shut = runUnprivileged({"--summary", images + "m/shut"});
    ASSERT_EQ(chmod((imageDir() / "m/shut").c_str(), 0700), 0);
    EXPECT_EQ(locked.exitStatus, 1);
    EXPECT_EQ(asText(locked.out), " 1  A 6/6                    DISK A                              ../images/m/a.d88\n"
                                  " -  unreadable                                                   ../images/m/locked.d88\n" +
                                      totals(2, 1, 0, 0, 1));
    EXPECT_EQ(asText(locked.err), "d88info: cannot open the image '../images/m/locked.d88': permission denied\n"
                                  "d88info: cannot read the folder '../images/m/shut': permission denied\n");
    // A folder alone that cannot be listed holds no image, yet the run
    // could not read what it was given.
    EXPECT_EQ(shut.exitStatus, 1);
    EXPECT_EQ(asText(shut.out), totals(0, 0, 0, 0, 0));
    EXPECT_EQ(asText(shut.err), "d88info: cannot read the folder '../images/m/shut': permission denied\n");
}

// A folder that can be listed but not entered: the walk finds its image and
// its archive by their names, but the system lets it neither look at them
// nor open them, so it cannot tell what they are. Each is reported with the
// system's reason in every report (the JSON lines hold it, with nothing on
// standard error), and the status is 1; neither is passed by as a file that
// is not regular.
TEST_F(InfoCollectionTest, FilesOfAFolderThatCannotBeEnteredAreReported)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "file modes are POSIX's; the Windows build is not tried on them";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "the folder's mode is tried on the unprivileged user, whom only root runs the program as";
    }
    put("t/a/x.d88", diskA().build());
    put("t/a/z.zip", ZipBuilder().member(storedMember("inside.d88", diskA().build())).build());
    put("t/a/notes.txt", textFile());
    put("t/a/sub/w.d88", diskB());
    put("t/y.d88", diskB());
    const std::string image = images + "t/a/x.d88";
    const std::string archive = images + "t/a/z.zip";
    const std::string readable = images + "t/y.d88";
    // The readable image's report and JSON line, as a run on it alone gives
    // them.
    const std::string fullOfReadable = asText(run({readable}).out);
    const std::string jsonOfReadable = asText(run({"--json", readable}).out);
    ASSERT_EQ(chmod((imageDir() / "t/a").c_str(), 0444), 0);
    const std::string archiveNote = "d88info: cannot read the archive '" + archive + "': permission denied\n";
    // Entries of no image's name may be folders of images: each is said.
    const std::string looks = "d88info: cannot look at '" + images + "t/a/notes.txt': permission denied\n"
                              "d88info: cannot look at '" + images + "t/a/sub': permission denied\n";
    const std::string notes = looks + "d88info: cannot open the image '" + image + "': permission denied\n" + archiveNote;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        // The full report names no cause for an image, as for one image.
        {"the full report", {images + "t"}, fullOfReadable,
         looks + "d88info: cannot open the image '" + image + "'\n" + archiveNote},
        {"--summary", {"--summary", images + "t"},
         unreadableRow(image) + unreadableRow(archive) + summaryRow(" 1  B", "DISK B", readable) +
             totals(3, 0, 0, 1, 2),
         notes},
        {"--json", {"--json", images + "t"},
         "{\"path\":\"" + image + "\",\"reason\":\"permission denied\"}\n"
         "{\"path\":\"" + archive + "\",\"reason\":\"permission denied\"}\n" + jsonOfReadable,
         looks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = runUnprivileged(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(asText(result.out), c.out);
        EXPECT_EQ(asText(result.err), c.err);
    }
    ASSERT_EQ(chmod((imageDir() / "t/a").c_str(), 0755), 0);
    EXPECT_TRUE(filesLeft().empty());
}

// A path is bytes: a line end in a name cannot break a line of the summary
// or the JSON, and a folder name that is no UTF-8 gives valid JSON with the
// path's bytes beside it.
TEST_F(InfoCollectionTest, NamesOfAnyBytesKeepToTheirLine)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "Windows names are UTF-16 and hold no line end";
    }
    put("n/\xFF/line\nend.d88", diskB());
    const ProcessResult summary = info({"--summary", images + "n"});
    EXPECT_EQ(summary.exitStatus, 0);
    EXPECT_EQ(asText(summary.out), " 1  B                        DISK B                              ../images/n/\xFF/line\\x0Aend.d88\n" +
                                       totals(1, 0, 0, 1, 0));

    const ProcessResult json = info({"--json", images + "n"});
    EXPECT_EQ(json.exitStatus, 0);
    const std::vector<std::string> lines = linesOf(asText(json.out));
    ASSERT_EQ(lines.size(), 1U);
    const JsonValue image = parseJson(lines[0]);
    EXPECT_EQ(image.keys, (std::vector<std::string>{"path", "pathHex", "size", "disks"}));
    EXPECT_EQ(image["path"].text, "../images/n/\xC3\xBF/line\nend.d88");
    EXPECT_EQ(image["pathHex"].text, "2E2E2F696D616765732F6E2FFF2F6C696E650A656E642E643838");
}

// ---- Both streams in one file ------------------------------------------------

// With standard output and standard error in one file, each note stands
// after the lines of the images before it: the summary's line of an image
// that cannot be opened and its note, the full report of the image before a
// FIFO passed by.
TEST_F(InfoCollectionTest, NotesKeepTheirPlaceAmongTheReportLines)
{
    put("o/a.d88", diskB());
    put("o/c.d88", diskB("DISK C"));
    const bool fifos = !windowsBuild();
    if (fifos) {
        ASSERT_EQ(mkfifo((imageDir() / "o/b.d88").c_str(), 0600), 0);
    }
    ProcessOptions merged;
    merged.errorsWithOutput = true;
    const std::string fifoNote = fifos ? "d88info: passed by '../images/o/b.d88': not a regular file\n" : "";

    const ProcessResult summary = run({"--summary", images + "o", images + "missing.d88"}, merged);
    EXPECT_EQ(summary.exitStatus, 1);
    EXPECT_EQ(asText(summary.out), " 1  B                        DISK B                              ../images/o/a.d88\n" + fifoNote +
                                       " 1  B                        DISK C                              ../images/o/c.d88\n"
                                       " -  unreadable                                                   ../images/missing.d88\n"
                                       "d88info: cannot open the image '../images/missing.d88': no such file or "
                                       "folder\n" +
                                       totals(3, 0, 0, 2, 1));

    const ProcessResult full = run({images + "o", images + "missing.d88", images + "o/a.d88"}, merged);
    EXPECT_EQ(full.exitStatus, 1);
    const std::string out = asText(full.out);
    const std::string aReport = asText(run({images + "o/a.d88"}).out);
    const std::string cReport = asText(run({images + "o/c.d88"}).out);
    EXPECT_EQ(out, aReport + fifoNote + "\n" + cReport + "d88info: cannot open the image '../images/missing.d88'\n" +
                       "\n" + aReport);
}

// ---- A walk always ends ----------------------------------------------------

// A name that the walk listed as a file and that is a FIFO by the time its
// turn comes is opened without waiting, found no regular file, and reported;
// with one worker and with many, which read ahead of the output.
TEST_F(InfoCollectionTest, ImageReplacedByAFifoDuringTheWalkIsReported)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "FIFOs are POSIX's; the Windows build is not tried on them";
    }
    // The folder r is listed first; its z.d88 is read after the 3,000
    // images of r/a, whose lines fill the pipe of standard output long
    // before: held there, the walk reaches z.d88 only after the swap, also
    // with the most files that sixteen workers read ahead of the output.
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        put("r/a/" + std::to_string(1000 + i) + ".d88", diskB());
    }
    for (const char* jobs : {"1", "16"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        ProcessResult result;
        Bytes output;
        ASSERT_TRUE(runWithFifoSwapped({"-j", jobs}, images + "r", "r/z.d88", diskB(), result, output));
        const std::string out = asText(output);
        ASSERT_NE(out.find("../images/r/a/" + std::to_string(1000 + count - 1) + ".d88\n"), std::string::npos)
            << "the run was ended";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(out.find(unreadableRow(images + "r/z.d88") + totals(count + 1, 0, 0, count, 1)), std::string::npos)
            << out.substr(out.size() - 300);
        EXPECT_EQ(asText(result.err), "d88info: cannot open the image '../images/r/z.d88': not a regular file\n");
    }
}

// A link to a folder on the way down, as Windows shows one (a reparse point)
// or as wine shows a POSIX one, does not take the walk round for ever.
TEST_F(InfoCollectionTest, LinkToAFolderAboveEndsNoWalk)
{
    put("t/a.d88", diskB());
    put("t/in/b.d88", diskB());
    std::filesystem::create_directory_symlink("..", imageDir() / "t/in/up");
    std::filesystem::create_directory_symlink("../..", imageDir() / "t/in/up2.d88");
    ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    const ProcessResult result = run({"--summary", images + "t"}, options);
    // The paths are written with '/', which the names found are joined with.
    const std::string separator = "/";
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), " 1  B                        DISK B                              ../images/t" + separator + "a.d88\n" +
                                      " 1  B                        DISK B                              ../images/t" + separator + "in" + separator +
                                      "b.d88\n" + totals(2, 0, 0, 2, 0));
    EXPECT_EQ(asText(result.err), "");
    // Named on the command line, a link is followed, and the folder it leads
    // to is walked, but not the same folder again inside it.
    const ProcessResult named = run({"--summary", images + "t/in/up"}, options);
    EXPECT_EQ(named.exitStatus, 0);
    EXPECT_EQ(asText(named.out), " 1  B                        DISK B                              ../images/t/in/up" + separator + "a.d88\n" +
                                     " 1  B                        DISK B                              ../images/t/in/up" + separator + "in" +
                                     separator + "b.d88\n" + totals(2, 0, 0, 2, 0));
}

// A folder mounted inside itself (a bind mount) is the folder on the way
// down, under another path: it is not entered again, and each image is
// read once, with one worker and with several.
TEST_F(InfoCollectionTest, FolderMountedInsideItselfIsWalkedOnce)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a bind mount is Linux's; the Windows build is not tried on one";
    }
    put("loop/a.d88", diskB());
    put("loop/in/b.d88", diskB());
    std::filesystem::create_directories(imageDir() / "loop/in/again");
    const BindMount mount(imageDir() / "loop", imageDir() / "loop/in/again");
    if (!mount.mounted()) {
        GTEST_SKIP() << mount.whyNot();
    }
    ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const ProcessResult result = run({"-j", jobs, "--summary", images + "loop"}, options);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.out), summaryRow(" 1  B", "DISK B", images + "loop/a.d88") +
                                          summaryRow(" 1  B", "DISK B", images + "loop/in/b.d88") +
                                          totals(2, 0, 0, 2, 0));
        EXPECT_EQ(asText(result.err), "");
    }
}

// Folders nested past the 260 characters of Windows' old MAX_PATH, walked to
// the bottom (on Windows in the long form of their paths), and an image
// that deep, found and named, read, with one worker and with several.
TEST_F(InfoCollectionTest, FoldersNestedPastMaxPathAreWalked)
{
    std::string deep = "deep";
    for (int i = 0; i < 12; ++i) {
        deep += "/folder-with-a-longish-name-" + std::to_string(10 + i);
    }
    put(deep + "/a.d88", diskB());
    put(deep + "/inner/c.d88", diskB("DISK C"));
    put("deep/b.d88", diskA().build());
    const std::string image = images + deep + "/a.d88";
    ASSERT_GT(image.size(), 300U);
    const std::string a = " 1  B                        DISK B                              " + image + "\n";
    const std::string expected =
        std::string(" 1  A 6/6                    DISK A                              ../images/deep/b.d88\n") + a +
        " 1  B                        DISK C                              " + images + deep + "/inner/c.d88\n" + a +
        totals(4, 1, 0, 3, 0);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const ProcessResult result = info({"-j", jobs, "--summary", images + "deep", image});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.err), "");
        EXPECT_EQ(asText(result.out), expected);
    }
}

// ---- Totals and paths -------------------------------------------------------

// A Disk A with a cut not made, and none short, is not complete.
TEST_F(InfoCollectionTest, DiskAWithACutNotMadeIsNotCountedComplete)
{
    put("n/a.d88", diskA().removeSector(31, 4).build());
    const ProcessResult result = info({"--summary", images + "n"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), " 1  A 5/6 1n                 DISK A                              ../images/n/a.d88\n" + totals(1, 0, 1, 0, 0));
}

// Control characters in a path are shown as the bytes they are, in the
// summary, the full report and the notes: C0, DEL, C1 in UTF-8 and as a raw
// byte, and the line and paragraph separators; other characters, and bytes
// that are no UTF-8 but no C1 control either, stay as they are.
TEST_F(InfoCollectionTest, ControlCharactersInPathsAreEscaped)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "Windows names are UTF-16: they hold no raw byte, and wine shows no such name as it is";
    }
    const std::string name = "c\x7F" "d\xC2\x85" "e\x85" "f\xE2\x80\xA8" "g\xE2\x80\xA9" "h\xC2\xA0\xE6\x97\xA5\xFF\x01";
    const std::string shown =
        "c\\x7Fd\\xC2\\x85e\\x85f\\xE2\\x80\\xA8g\\xE2\\x80\\xA9h\xC2\xA0\xE6\x97\xA5\xFF\\x01";
    put("e/" + name + ".d88", diskB());
    ASSERT_EQ(mkfifo((imageDir() / ("e/" + name + "fifo.d88")).c_str(), 0600), 0);
    const ProcessResult summary = info({"--summary", images + "e"});
    EXPECT_EQ(summary.exitStatus, 0);
    EXPECT_EQ(asText(summary.out), " 1  B                        DISK B                              ../images/e/" + shown + ".d88\n" +
                                       totals(1, 0, 0, 1, 0));
    EXPECT_EQ(asText(summary.err), "d88info: passed by '../images/e/" + shown + "fifo.d88': not a regular file\n");
    const ProcessResult full = info({images + "e/" + name + ".d88"});
    EXPECT_EQ(asText(full.out).rfind("../images/e/" + shown + ".d88: 1 disk\n", 0), 0U) << asText(full.out);
}

// ---- Progress on a terminal --------------------------------------------------

class InfoProgressTest : public InfoCollectionTest {
protected:
    // 1,000 images in one folder whose name holds a C1 control, with a FIFO
    // among them (after the first 700, when the progress line stands), so
    // that the run passes it by with a note; or in its place a link that
    // leads nowhere, an image that cannot be opened.
    void makeLongWalk(bool fifo = true)
    {
        for (int i = 0; i < 1000; ++i) {
            put(folder + "/image-" + std::to_string(1000 + i) + ".d88", diskB());
        }
        if (fifo) {
            ASSERT_EQ(mkfifo((imageDir() / (folder + "/image-1700-fifo.d88")).c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("nowhere", imageDir() / (folder + "/image-1700-gone.d88"));
        }
    }

    // The report is held back long enough for the line to show; then it is
    // read at once, or in steps of more than 100 ms, each of which may
    // update the line.
    TerminalRun runLong(unsigned short columns, bool errorsOnTerminal, bool outputOnTerminal, bool inSteps)
    {
        TerminalOptions options;
        options.columns = columns;
        options.errorsOnTerminal = errorsOnTerminal;
        options.outputOnTerminal = outputOnTerminal;
        options.holdOutput = std::chrono::milliseconds(1100);
        options.pauseBetweenBlocks = std::chrono::milliseconds(inSteps ? 120 : 0);
        return runOnTerminal(program, {program.string(), images + folder}, workDir(), launcher, options);
    }

    const std::string folder = "long\xC2\x85walk";
    const std::string note = "d88info: passed by '../images/long\\xC2\\x85walk/image-1700-fifo.d88': not a regular file";
};

// The rows a line of text takes on a terminal of the given width.
std::vector<std::string> wrapped(const std::string& text, std::size_t columns)
{
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < text.size(); at += columns) {
        rows.push_back(text.substr(at, columns));
    }
    return rows;
}

// The progress lines a run wrote to the terminal, in order: the texts after
// a carriage return that are not blanks.
std::vector<std::string> progressLines(const Bytes& terminal)
{
    std::vector<std::string> lines;
    const std::string written = asText(terminal);
    std::size_t at = written.find('\r');
    while (at != std::string::npos) {
        const std::size_t end = written.find_first_of("\r\n", at + 1);
        const std::string piece = written.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (piece.find_first_not_of(' ') != std::string::npos && piece.find("images read") != std::string::npos) {
            lines.push_back(piece);
        }
        at = end == std::string::npos ? end : written.find('\r', end);
    }
    return lines;
}

std::size_t erasesIn(const Bytes& terminal)
{
    const std::string written = asText(terminal);
    std::size_t count = 0;
    for (std::size_t at = written.find('\r'); at != std::string::npos; at = written.find('\r', at + 1)) {
        const std::size_t end = written.find('\r', at + 1);
        if (end != std::string::npos && end > at + 1 &&
            written.find_first_not_of(' ', at + 1) == end) {
            ++count;
        }
    }
    return count;
}

// On a terminal of 40 columns, the line fits the width (no row is
// left behind when it is rewritten), counts the images read of all those
// found, names the folder with its control character as '?', is taken away
// for the note and at the end, and is not erased before report lines that
// go elsewhere.
TEST_F(InfoProgressTest, ProgressLineFitsTheTerminalAndLeavesNothingBehind)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a pseudo-terminal is POSIX's; wine shows the program no console on it";
    }
    makeLongWalk();
    for (const unsigned short columns : {std::uint16_t{40}}) {
        SCOPED_TRACE(columns);
        const TerminalRun result = runLong(columns, true, false, true);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.out).find(note), std::string::npos);
        const std::vector<std::string> lines = progressLines(result.terminal);
        ASSERT_GE(lines.size(), 2U) << hexDump(result.terminal);
        const long long first = std::stoll(lines.front());
        long long previous = 0;
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            EXPECT_EQ(line.size(), columns - 1U);
            const std::size_t of = line.find(" of 1000 images read, in ");
            ASSERT_NE(of, std::string::npos);
            const long long done = std::stoll(line.substr(0, of));
            EXPECT_GE(done, previous);
            EXPECT_LE(done, 1000);
            previous = done;
            EXPECT_EQ(line.find("\xC2\x85"), std::string::npos);
            EXPECT_NE(line.find("walk"), std::string::npos);
        }
        // The count goes on from line to line.
        EXPECT_GT(previous, first);
        if (columns == 40) {
            // Too narrow for the folder's whole path: it loses its start.
            const std::string last = lines.back().substr(0, lines.back().find_last_not_of(' ') + 1);
            EXPECT_NE(last.find(" images read, in ..."), std::string::npos) << last;
            EXPECT_EQ(last.substr(last.size() - 5), "?walk") << last;
        }
        // One erase for the note, one at the end; none for the report.
        EXPECT_EQ(erasesIn(result.terminal), 2U) << hexDump(result.terminal);
        std::vector<std::string> expected = wrapped(note, columns);
        expected.emplace_back();
        EXPECT_EQ(screenRows(result.terminal, columns), expected);
    }
}

// An image that cannot be opened, met while the line stands, takes it away
// before its note, which stands alone on its row.
TEST_F(InfoProgressTest, ImageThatCannotBeOpenedTakesTheLineAwayFirst)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a pseudo-terminal is POSIX's; wine shows the program no console on it";
    }
    makeLongWalk(false);
    const unsigned short columns = 60;
    const TerminalRun result = runLong(columns, true, false, true);
    EXPECT_EQ(result.exitStatus, 1);
    ASSERT_FALSE(progressLines(result.terminal).empty()) << hexDump(result.terminal);
    const std::string gone = "d88info: cannot open the image '../images/long\\xC2\\x85walk/image-1700-gone.d88'";
    // One erase for the note, one at the end.
    EXPECT_EQ(erasesIn(result.terminal), 2U) << hexDump(result.terminal);
    std::vector<std::string> expected = wrapped(gone, columns);
    expected.emplace_back();
    EXPECT_EQ(screenRows(result.terminal, columns), expected);
}

// With the report on the terminal too, the line is taken away before each
// report line and the note, and no row holds any of it.
TEST_F(InfoProgressTest, ReportAndNotesAreNeverWrittenOverTheLine)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a pseudo-terminal is POSIX's; wine shows the program no console on it";
    }
    makeLongWalk();
    const TerminalRun result = runLong(60, true, true, false);
    EXPECT_EQ(result.exitStatus, 0);
    ASSERT_FALSE(progressLines(result.terminal).empty()) << hexDump(result.terminal);
    const std::vector<std::string> rows = screenRows(result.terminal, 60);
    for (const std::string& row : rows) {
        EXPECT_EQ(row.find("images read"), std::string::npos) << row;
    }
    const std::vector<std::string> noteRows = wrapped(note, 60);
    EXPECT_NE(std::search(rows.begin(), rows.end(), noteRows.begin(), noteRows.end()), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "../images/long\\xC2\\x85walk/image-1999.d88: 1 disk"), rows.end());
}

// The last progress line counts every image found as read: images that
// cannot be opened or read, an archive's members and the header that ends
// it, the files named on the command line. The last of them has a listing
// longer than the pipe of standard output holds, which the test reads only
// after a second: the walk waits in the middle of it, and the line is
// drawn once it is written, with every image done.
TEST_F(InfoProgressTest, LastLineCountsEveryImageFoundAsRead)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a pseudo-terminal is POSIX's; wine shows the program no console on it";
    }
    if (launched()) {
        GTEST_SKIP() << "under a launcher the run may reach its last image after the output is no longer held";
    }
    for (int i = 0; i < 20; ++i) {
        put("counted/image-" + std::to_string(10 + i) + ".d88", diskB());
    }
    std::filesystem::create_symlink("nowhere.d88", imageDir() / "counted/gone.d88");
    ASSERT_EQ(mkfifo((imageDir() / "counted/passed-fifo.d88").c_str(), 0600), 0);
    put("counted/notes.txt", textFile());
    Bytes cut = LzhBuilder().member(lzhMember("first.d88", diskB())).member(lzhMember("second.d88", diskB())).build();
    cut.resize(diskB().size() + 50);
    put("counted/cut.lzh", cut);
    ZipEntryPlan crc = storedMember("crc.d88", diskB());
    crc.crc = crcOf(diskB()) ^ 1U;
    put("counted/set.zip", ZipBuilder().member(storedMember("ok.d88", diskB())).member(crc).build());
    put("named.img", diskB());
    // 164 tracks of 100 sectors without data: some 16,400 lines listed.
    DiskBuilder listed;
    listed.name("LISTED");
    for (int track = 0; track < 164; ++track) {
        for (int r = 1; r <= 100; ++r) {
            listed.sector(track, sectorPlan(static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
                                            static_cast<std::uint8_t>(r), 0, {}));
        }
    }
    put("listed.d88", listed.build());
    // 20 images, the link, the LZH member and header, the ZIP's two
    // members, and the three named.
    const std::string last = "28 of 28 images read, in ../images/counted";
    TerminalOptions options;
    options.columns = 200;
    options.holdOutput = std::chrono::milliseconds(1100);
    for (const std::vector<std::string>& jobs : std::vector<std::vector<std::string>>{{"-j", "1"}, {}}) {
        SCOPED_TRACE(jobs.empty() ? "the default workers" : "-j 1");
        std::vector<std::string> argv = {program.string()};
        argv.insert(argv.end(), jobs.begin(), jobs.end());
        argv.insert(argv.end(), {"--tracks", images + "counted", images + "named.img", images + "missing.d88",
                                 images + "listed.d88"});
        const TerminalRun result = runOnTerminal(program, argv, workDir(), launcher, options);
        EXPECT_EQ(result.exitStatus, 1);
        const std::vector<std::string> lines = progressLines(result.terminal);
        ASSERT_FALSE(lines.empty()) << hexDump(result.terminal);
        EXPECT_EQ(lines.back().rfind(last, 0), 0U) << lines.back();
    }
}

// Standard error that is no terminal gets no progress, however long the run.
TEST_F(InfoProgressTest, NoProgressWhenStandardErrorIsNoTerminal)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a pseudo-terminal is POSIX's; wine shows the program no console on it";
    }
    makeLongWalk();
    const TerminalRun result = runLong(80, false, false, false);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.err), note + "\n");
    EXPECT_TRUE(result.terminal.empty()) << hexDump(result.terminal);
}

}  // namespace
