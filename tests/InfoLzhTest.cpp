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
#include "tests/support/InfoFixtures.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/JsonValue.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/Terminal.h"

namespace {

const std::string images = "../images/";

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

}  // namespace
