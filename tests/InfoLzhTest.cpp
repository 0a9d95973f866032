// d88info over LZH archives: archives of Debian's jlha in every header
// level and method, where it is installed, and archives built in code with
// the LZH builder (Shift_JIS names, folders, a fault planted in each): each
// image member reported as the same image is unpacked, the others passed
// by, every member or archive that cannot be read reported with its reason,
// and the exit status.
//
// A Windows build (D88INFO_EXE with D88CUT_LAUNCHER, under wine) runs every
// case but the progress on a pseudo-terminal; jlha, a Java program, runs on
// this machine either way.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/JsonValue.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/Terminal.h"

namespace {

const std::string images = "../images/";

std::string memberOf(const std::string& archive, const std::string& member)
{
    return archive + " (member " + member + ")";
}

Bytes diskB() { return DiskBuilder().name("DISK B").bootSector(0x7F).build(); }
Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Two disks, the second a Disk B.
Bytes twoDisks()
{
    Bytes bytes = diskA().build();
    const Bytes second = diskB();
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

// ディスク.d88 and ゲーム.d88 in code page 932, and as shown.
const std::string sjisName = "\x83\x66\x83\x42\x83\x58\x83\x4E.d88";
const std::string sjisShown = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";
const std::string sjisGame = "\x83\x51\x81\x5B\x83\x80.d88";
const std::string gameShown = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88";

// A JSON line without its place: from its size on.
std::string fromSize(const std::string& line)
{
    const std::size_t at = line.find("\"size\":");
    return at == std::string::npos ? line : line.substr(at);
}

class InfoLzhTest : public ProgramTest {
protected:
    InfoLzhTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}
};

// ---- Archives of jlha ------------------------------------------------------

// Every level and method of jlha, and one archive made here with Shift_JIS
// names and a wrong CRC-16: each image member's JSON is the JSON of the
// image unpacked, the damaged member a line naming the archive, the member
// and its CRC.
TEST_F(InfoLzhTest, JsonOfEachImageMemberIsTheJsonOfItsImage)
{
    if (std::string(D88CUT_JLHA).empty()) {
        GTEST_SKIP() << "Debian's jlha is not installed (apt-get install jlha-utils)";
    }
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"disk-a.d88", diskA().build()}, {"disk-b.D77", diskB()}, {"notes.txt", textBytes("Two disks.\n")},
        {"two.d88", twoDisks()}};
    for (const auto& [name, bytes] : files) {
        put("in/" + name, bytes);
    }
    // jlha's command: a, the header level, o and the method or z (stored).
    const std::vector<std::string> commands = {"a0o5", "a0o6", "a0o7", "a0z", "a1o5", "a1o6",
                                               "a1o7", "a1z",  "a2o5", "a2o6", "a2o7", "a2z"};
    std::vector<std::string> archives;
    std::filesystem::create_directories(imageDir() / "lzh");
    for (const std::string& command : commands) {
        const std::string archive = command + ".lzh";
        const std::vector<std::string> argv = {"jlha", command, "../lzh/" + archive, "disk-a.d88",
                                               "disk-b.D77", "notes.txt", "two.d88"};
        const ProcessResult made = runProcess(D88CUT_JLHA, argv, imageDir() / "in", std::nullopt);
        ASSERT_EQ(made.exitStatus, 0) << asText(made.err);
        archives.push_back(archive);
    }
    LzhEntryPlan crc = lzhMember("crc.d88", diskB(), 1);
    crc.crc = static_cast<std::uint16_t>(lzhCrcOf(diskB()) ^ 1U);
    LzhEntryPlan game = lzhMember(sjisGame, diskB(), 2);
    game.folder = "disks\xFF";
    put("lzh/names.lzh", LzhBuilder().member(lzhMember(sjisName, twoDisks(), 0)).member(game).member(crc).build());

    const ProcessResult loose = run({"--json", images + "in"});
    ASSERT_EQ(loose.exitStatus, 0);
    // disk-a.d88, disk-b.D77, two.d88
    const std::vector<std::string> looseLines = linesOf(asText(loose.out));
    ASSERT_EQ(looseLines.size(), 3U);

    const ProcessResult result = run({"--json", images + "lzh"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.err), "");
    const std::vector<std::string> lines = linesOf(asText(result.out));
    ASSERT_EQ(lines.size(), archives.size() * 3 + 3) << asText(result.out);
    const std::string folder = images + "lzh/";
    std::size_t line = 0;
    for (const std::string& archive : archives) {
        SCOPED_TRACE(archive);
        const char* const members[] = {"disk-a.d88", "disk-b.D77", "two.d88"};
        for (std::size_t n = 0; n < 3; ++n, ++line) {
            SCOPED_TRACE(members[n]);
            const JsonValue object = parseJson(lines[line]);
            EXPECT_EQ(object["path"].text, folder + archive);
            EXPECT_EQ(object["member"].text, members[n]);
            EXPECT_EQ(fromSize(lines[line]), fromSize(looseLines[n]));
        }
    }
    // names.lzh: two.d88's disks under a Shift_JIS name, disk-b's under a
    // folder, and the damaged member.
    const JsonValue sjis = parseJson(lines[line]);
    EXPECT_EQ(sjis["member"].text, sjisShown);
    EXPECT_EQ(sjis["memberHex"].text, "836683428358834E2E643838");
    EXPECT_EQ(fromSize(lines[line]), fromSize(looseLines[2]));
    const JsonValue inFolder = parseJson(lines[line + 1]);
    EXPECT_EQ(inFolder["member"].text, "disks/" + gameShown);
    EXPECT_EQ(fromSize(lines[line + 1]), fromSize(looseLines[1]));
    const JsonValue damaged = parseJson(lines[line + 2]);
    EXPECT_EQ(damaged["path"].text, images + "lzh/names.lzh");
    EXPECT_EQ(damaged["member"].text, "crc.d88");
    EXPECT_EQ(damaged["reason"].text, "CRC-16 mismatch");
}

// ---- Archives built here -----------------------------------------------------

// The builder's archives are whole for another reader: lhasa tests every
// member's CRC-16 and header, of each level, with folders and Shift_JIS
// names.
TEST_F(InfoLzhTest, ArchivesOfTheBuilderAreWholeForLhasa)
{
    if (std::string(D88CUT_LHASA).empty()) {
        GTEST_SKIP() << "lhasa is not installed (apt-get install lhasa)";
    }
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LzhEntryPlan folder = lzhMember(sjisGame, diskB(), level);
        folder.folder = level == 0 ? "disks\\" : "disks\xFF";
        put("b/builder.lzh", LzhBuilder()
                                 .member(lzhMember(sjisName, diskA().build(), level))
                                 .member(folder)
                                 .member(lzhMember("empty.d88", {}, level))
                                 .build());
        const ProcessResult tested =
            runProcess(D88CUT_LHASA, {"lhasa", "t", "builder.lzh"}, imageDir() / "b", std::nullopt);
        EXPECT_EQ(tested.exitStatus, 0) << asText(tested.out) << asText(tested.err);
        LzhEntryPlan crc = lzhMember("crc.d88", diskB(), level);
        crc.crc = 1;
        put("b/crc.lzh", LzhBuilder().member(crc).build());
        const ProcessResult damaged =
            runProcess(D88CUT_LHASA, {"lhasa", "t", "crc.lzh"}, imageDir() / "b", std::nullopt);
        EXPECT_NE(damaged.exitStatus, 0) << asText(damaged.out);
    }
}

// The summary names each member as ARCHIVE (member NAME); a member that
// cannot be read, or an archive whose header does not read, is a line with
// its reason, and the walk goes on to the next member or archive.
TEST_F(InfoLzhTest, SummaryNamesEachMemberAndEachFault)
{
    LzhEntryPlan crc = lzhMember("crc.d88", diskB(), 2);
    crc.crc = static_cast<std::uint16_t>(lzhCrcOf(diskB()) ^ 1U);
    LzhEntryPlan lh1 = lzhMember("old.d88", diskB(), 1);
    lh1.method = "-lh1-";
    LzhEntryPlan huge = lzhMember("huge.d88", diskB(), 2);
    huge.originalSize64 = (std::uint64_t{2} << 30) + 1;
    huge.compressedSize64 = diskB().size();
    LzhEntryPlan folder = lzhMember("folder.d88", {}, 2);
    folder.method = "-lhd-";
    const Bytes inner = LzhBuilder().member(lzhMember("inner.d88", diskB())).build();
    put("l/set.lzh", LzhBuilder()
                         .member(lzhMember(sjisName, diskA().build(), 0))
                         .member(lzhMember("readme.txt", textBytes("Not an image.\n"), 1))
                         .member(lzhMember("inner.lzh", inner, 2))
                         .member(folder)
                         .member(crc)
                         .member(lh1)
                         .member(huge)
                         .member(lzhMember("last.D88", diskB(), 2))
                         .build());
    Bytes cut = LzhBuilder().member(lzhMember("a.d88", diskB(), 2)).member(lzhMember("b.d88", diskB(), 2)).build();
    cut.resize(diskB().size() + 50);  // in the second header
    put("l/cut.LHA", cut);
    LzhEntryPlan lying = lzhMember("lie.d88", diskB(), 0);
    lying.compressedSize = static_cast<std::uint32_t>(diskB().size() + 100);
    put("l/lie.lzh", LzhBuilder().member(lying).build());
    // After a member, a level 2 header whose first extended header, the
    // name's, gives a size of 2: too small for its type and the next size.
    const LzhEntryPlan first = lzhMember("a.d88", diskB(), 2);
    LzhEntryPlan nameFirst = lzhMember("b.d88", diskB(), 2);
    nameFirst.withHeaderCrc = false;
    Bytes smallName = LzhBuilder().member(first).member(nameFirst).build();
    const std::size_t second = LzhBuilder().member(first).noEndMarker().build().size();
    smallName[second + 24] = 2;
    smallName[second + 25] = 0;
    put("l/name.lzh", smallName);
    put("l/z.d88", diskB());

    const std::string l = images + "l/";
    const ProcessResult result = run({"--summary", images + "l"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), summaryRow(" 1  B", "DISK B", memberOf(l + "cut.LHA", "a.d88")) +
                                      unreadableRow(l + "cut.LHA") + unreadableRow(l + "lie.lzh") +
                                      summaryRow(" 1  B", "DISK B", memberOf(l + "name.lzh", "a.d88")) +
                                      unreadableRow(l + "name.lzh") +
                                      summaryRow(" 1  A 6/6", "DISK A", memberOf(l + "set.lzh", sjisShown)) +
                                      unreadableRow(memberOf(l + "set.lzh", "crc.d88")) +
                                      unreadableRow(memberOf(l + "set.lzh", "old.d88")) +
                                      unreadableRow(memberOf(l + "set.lzh", "huge.d88")) +
                                      summaryRow(" 1  B", "DISK B", memberOf(l + "set.lzh", "last.D88")) +
                                      summaryRow(" 1  B", "DISK B", l + "z.d88") + totals(11, 1, 0, 4, 6));
    EXPECT_EQ(asText(result.err),
              "d88info: cannot read the archive '../images/l/cut.LHA': header cannot be read: it is cut short by "
              "the end of the file\n"
              "d88info: cannot read the archive '../images/l/lie.lzh': header cannot be read: it claims more bytes "
              "than the file holds\n"
              "d88info: cannot read the archive '../images/l/name.lzh': header cannot be read: its sizes or extended "
              "headers are damaged\n"
              "d88info: cannot read the image '../images/l/set.lzh (member crc.d88)': CRC-16 mismatch\n"
              "d88info: cannot read the image '../images/l/set.lzh (member old.d88)': method -lh1- is not read\n"
              "d88info: cannot read the image '../images/l/set.lzh (member huge.d88)': larger than 2 GiB\n");
}

// A member whose blocks are codes of no bits decodes to its whole claim (2
// GiB from 900 bytes); where the memory at hand does not hold it, it is a
// line and the walk goes on to the next archive.
TEST_F(InfoLzhTest, MemberLargerThanTheMemoryAtHandIsALine)
{
    if (shadowMemorySanitizer) {
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limit of the address space";
    }
    if (launched()) {
        GTEST_SKIP() << "the limit is set for d88info itself, not for a launcher (valgrind, wine)";
    }
    // One literal, then 128 blocks of 65,535 matches of 256 bytes, one back.
    BitWriter bits;
    const auto block = [&](std::uint32_t count, std::uint32_t code) {
        bits.put(count, 16).put(0, 5).put(0, 5).put(0, 9).put(code, 9).put(0, 4).put(0, 4);
    };
    block(1, 'A');
    for (int n = 0; n < 128; ++n) {
        block(65535, 509);
    }
    LzhEntryPlan bomb = lzhMember("bomb.d88", {}, 0);
    bomb.method = "-lh5-";
    bomb.payload = bits.bytes();
    bomb.originalSize = 1 + 128U * 65535U * 256U;
    put("m/a.lzh", LzhBuilder().member(bomb).build());
    put("m/b.lzh", LzhBuilder().member(lzhMember("b.d88", diskB())).build());
    const std::string command = "ulimit -v 1000000 && exec \"$0\" \"$@\"";
    const ProcessResult result = runProcess("/bin/sh", {"sh", "-c", command, program.string(), "--summary", images + "m"},
                                            workDir(), std::nullopt);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), unreadableRow(memberOf(images + "m/a.lzh", "bomb.d88")) +
                                      summaryRow(" 1  B", "DISK B", memberOf(images + "m/b.lzh", "b.d88")) +
                                      totals(2, 0, 0, 1, 1));
    EXPECT_EQ(asText(result.err),
              "d88info: cannot read the image '../images/m/a.lzh (member bomb.d88)': too large for the memory at hand\n");
}

// Named on the command line, a file is an LZH archive when its first header
// checks, whatever its name; named .lzh or .lha, also when it is damaged
// and does not start as a D88 image; else an image.
TEST_F(InfoLzhTest, NamedFileIsToldByItsBytes)
{
    const Bytes archive = LzhBuilder().member(lzhMember("m.d88", diskB(), 1)).build();
    Bytes badChecksum = archive;
    badChecksum[1] ^= 1U;
    put("n/archive", archive);
    put("n/archive.d88", archive);
    put("n/archive.zip", archive);
    put("n/image.lzh", diskB());
    put("n/damaged.lzh", badChecksum);
    put("n/damaged", badChecksum);
    const std::string n = images + "n/";
    struct Case {
        const char* name;
        std::string file;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"no ending", "archive", 0, summaryRow(" 1  B", "DISK B", memberOf(n + "archive", "m.d88"))},
        {"an image's ending", "archive.d88", 0, summaryRow(" 1  B", "DISK B", memberOf(n + "archive.d88", "m.d88"))},
        {"a ZIP's ending", "archive.zip", 0, summaryRow(" 1  B", "DISK B", memberOf(n + "archive.zip", "m.d88"))},
        {"an image named .lzh", "image.lzh", 0, summaryRow(" 1  B", "DISK B", n + "image.lzh")},
        {"a damaged .lzh", "damaged.lzh", 1, unreadableRow(n + "damaged.lzh")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = run({"--summary", n + c.file});
        EXPECT_EQ(result.exitStatus, c.status);
        const int unreadable = c.status;
        EXPECT_EQ(asText(result.out), c.out + totals(1, 0, 0, 1 - unreadable, unreadable));
    }
    // Without the ending, a file whose header does not check is an image,
    // whatever the D88 reader makes of it.
    const ProcessResult image = run({"--summary", n + "damaged"});
    EXPECT_EQ(asText(image.out).find("(member"), std::string::npos) << asText(image.out);
    EXPECT_EQ(asText(image.err).find("archive"), std::string::npos) << asText(image.err);
    const ProcessResult damaged = run({"--summary", n + "damaged.lzh"});
    EXPECT_EQ(asText(damaged.err), "d88info: cannot read the archive '../images/n/damaged.lzh': header cannot be "
                                   "read: its checksum does not match\n");
}

// The full report of a member is the report of its image but for its
// first line.
TEST_F(InfoLzhTest, FullReportOfAMemberIsTheReportOfItsImage)
{
    put("f/a.d88", diskA().build());
    put("f/a.lzh", LzhBuilder().member(lzhMember("game.d88", diskA().build(), 1)).build());
    const ProcessResult loose = run({images + "f/a.d88"});
    ASSERT_EQ(loose.exitStatus, 0);
    std::string expected = asText(loose.out);
    const std::string firstLine = "../images/f/a.d88: 1 disk\n";
    ASSERT_EQ(expected.rfind(firstLine, 0), 0U) << expected;
    expected.replace(0, firstLine.size(), "../images/f/a.lzh (member game.d88): 1 disk\n");
    const ProcessResult member = run({images + "f/a.lzh"});
    EXPECT_EQ(member.exitStatus, 0);
    EXPECT_EQ(asText(member.out), expected);
}

// The progress counts an LZH archive's image members as the images they
// are: 1,000 of them in one archive, its text member not among them.
TEST_F(InfoLzhTest, ProgressCountsMembersAsImages)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a pseudo-terminal is POSIX's; wine shows the program no console on it";
    }
    LzhBuilder archive;
    for (int i = 0; i < 1000; ++i) {
        archive.member(lzhMember("image-" + std::to_string(1000 + i) + ".d88", diskB(), i % 3));
    }
    archive.member(lzhMember("notes.txt", textBytes("Not an image.\n")));
    put("long/set.lzh", archive.build());
    TerminalOptions options;
    options.columns = 200;
    options.errorsOnTerminal = true;
    options.outputOnTerminal = false;
    options.holdOutput = std::chrono::milliseconds(1100);
    options.pauseBetweenBlocks = std::chrono::milliseconds(120);
    const TerminalRun result =
        runOnTerminal(program, {program.string(), images + "long"}, workDir(), launcher, options);
    EXPECT_EQ(result.exitStatus, 0);
    const std::string written = asText(result.terminal);
    EXPECT_NE(written.find(" of 1000 images read, in ../images/long"), std::string::npos) << written;
    EXPECT_EQ(written.find(" of 1001 images read"), std::string::npos) << written;
}

}  // namespace
