// d88info over ZIP archives: the image members of each archive read and
// reported in the order of its directory, the others passed by, every
// member or archive that cannot be read reported with its reason, member
// names in Japanese decoded, the JSON read back with a strict parser, and
// the exit status. The archives are built in code with the ZIP builder, and
// one with Debian's zip, where it is installed.
//
// A Windows build (D88INFO_EXE with D88CUT_LAUNCHER, under wine) runs every
// case but the progress on a pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/SparseFile.h"
#include "tests/support/Terminal.h"
#include "tests/support/ZipBuilder.h"

namespace {

const std::string images = "../images/";

Bytes otherDisk() { return DiskBuilder().name("OTHER").bootSector(0x00).build(); }

// ディスク.d88 in code page 932, unflagged, and 日本.D77 in UTF-8, flagged.
const std::string sjisName = "\x83\x66\x83\x42\x83\x58\x83\x4E.d88";
const std::string sjisShown = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";
const std::string utf8Name = "\xE6\x97\xA5\xE6\x9C\xAC.D77";

ZipEntryPlan flagged(ZipEntryPlan plan, std::uint16_t flags)
{
    plan.flags = flags;
    return plan;
}

class InfoArchiveTest : public ProgramTest {
protected:
    InfoArchiveTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}

    // Runs d88info and checks that it wrote nothing, a member's name no
    // more than anything else.
    ProcessResult info(const std::vector<std::string>& arguments)
    {
        ProcessResult result = run(arguments);
        EXPECT_TRUE(filesLeft().empty());
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "up.d88"));
        return result;
    }

    // Loose images, an archive of one image, an archive of several (one
    // named in code page 932, one in UTF-8, one that climbs out), an archive
    // that holds no image (a text, an archive inside it, a folder with an
    // image's name), one whose members cannot be read for each reason, and
    // one cut short before its directory.
    void makeTree()
    {
        put("z/a.d88", diskA().build());
        put("z/b/one.zip", ZipBuilder().member(deflatedMember("game.d88", diskA().build())).build());
        const Bytes set = ZipBuilder()
                              .member(deflatedMember("1.d88", diskA().build()))
                              .member(storedMember("readme.txt", textBytes("Not an image.\n")))
                              .member(storedMember(sjisName, diskB()))
                              .member(flagged(deflatedMember(utf8Name, diskB()), 0x0800))
                              .member(storedMember("../up.d88", otherDisk()))
                              .build();
        put("z/set.ZIP", set);
        const Bytes inner = ZipBuilder().member(storedMember("inner.d88", diskA().build())).build();
        put("z/empty.zip", ZipBuilder()
                               .member(storedMember("readme.txt", textBytes("Nothing here.\n")))
                               .member(storedMember("inner.zip", inner))
                               .member(storedMember("folder.d88/", {}))
                               .build());
        ZipEntryPlan crc = storedMember("crc.d88", diskB());
        crc.crc = crcOf(diskB()) ^ 1U;
        ZipEntryPlan packed = storedMember("packed.d88", diskB());
        packed.method = 14;
        ZipEntryPlan lie = deflatedMember("lie.d88", diskB());
        lie.uncompressedSize = diskB().size() + 1;
        ZipEntryPlan huge = storedMember("huge.d88", diskB());
        huge.zip64 = true;
        huge.uncompressedSize = (std::uint64_t{4} << 30) + 1;
        put("z/faults.zip", ZipBuilder()
                                .member(storedMember("ok.d88", diskB()))
                                .member(crc)
                                .member(flagged(storedMember("locked.d88", diskB()), 0x0001))
                                .member(packed)
                                .member(lie)
                                .member(huge)
                                .build());
        Bytes broken = set;
        broken.resize(broken.size() / 2);
        put("z/broken.zip", broken);
        put("z/x.d88", diskB());
    }
};

// makeTree's folder, and the lines of its summary.
const std::string z = images + "z/";
const std::string treeSummary = summaryRow(" 1  A 6/6", "DISK A", z + "a.d88") +
                                summaryRow(" 1  A 6/6", "DISK A", memberOf(z + "b/one.zip", "game.d88")) +
                                unreadableRow(z + "broken.zip") +
                                summaryRow(" 1  B", "DISK B", memberOf(z + "faults.zip", "ok.d88")) +
                                unreadableRow(memberOf(z + "faults.zip", "crc.d88")) +
                                unreadableRow(memberOf(z + "faults.zip", "locked.d88")) +
                                unreadableRow(memberOf(z + "faults.zip", "packed.d88")) +
                                unreadableRow(memberOf(z + "faults.zip", "lie.d88")) +
                                unreadableRow(memberOf(z + "faults.zip", "huge.d88")) +
                                summaryRow(" 1  A 6/6", "DISK A", memberOf(z + "set.ZIP", "1.d88")) +
                                summaryRow(" 1  B", "DISK B", memberOf(z + "set.ZIP", sjisShown)) +
                                summaryRow(" 1  B", "DISK B", memberOf(z + "set.ZIP", utf8Name)) +
                                summaryRow(" 1  other", "OTHER", memberOf(z + "set.ZIP", "../up.d88")) +
                                summaryRow(" 1  B", "DISK B", z + "x.d88");

const std::string treeNotes =
    "d88info: cannot read the archive '../images/z/broken.zip': directory cannot be read: no end of central "
    "directory record\n"
    "d88info: cannot read the image '../images/z/faults.zip (member crc.d88)': CRC-32 mismatch\n"
    "d88info: cannot read the image '../images/z/faults.zip (member locked.d88)': encrypted\n"
    "d88info: cannot read the image '../images/z/faults.zip (member packed.d88)': compression method 14 (LZMA) is "
    "not read\n"
    "d88info: cannot read the image '../images/z/faults.zip (member lie.d88)': inflates to a size other than its "
    "header gives\n"
    "d88info: cannot read the image '../images/z/faults.zip (member huge.d88)': larger than 4 GiB\n";

// ---- Summary ---------------------------------------------------------------

TEST_F(InfoArchiveTest, SummaryReadsEveryImageMemberInDirectoryOrder)
{
    makeTree();
    const ProcessResult result = info({"--summary", images + "z"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), treeSummary + totals(14, 3, 0, 4, 6));
    EXPECT_EQ(asText(result.err), treeNotes);
}

// The status is 1 for a damaged archive alone and for one member that
// cannot be read alone; 0 for archives that are whole, one without an image
// among them.
TEST_F(InfoArchiveTest, ExitStatusTellsWhetherEveryMemberAndArchiveWasRead)
{
    makeTree();
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"whole archives and one without an image",
         {images + "z/b", images + "z/empty.zip", images + "z/set.ZIP"},
         0,
         summaryRow(" 1  A 6/6", "DISK A", memberOf(z + "b/one.zip", "game.d88")) +
             summaryRow(" 1  A 6/6", "DISK A", memberOf(z + "set.ZIP", "1.d88")) +
             summaryRow(" 1  B", "DISK B", memberOf(z + "set.ZIP", sjisShown)) +
             summaryRow(" 1  B", "DISK B", memberOf(z + "set.ZIP", utf8Name)) +
             summaryRow(" 1  other", "OTHER", memberOf(z + "set.ZIP", "../up.d88")) + totals(5, 2, 0, 2, 0)},
        {"an archive without an image", {images + "z/empty.zip"}, 0, totals(0, 0, 0, 0, 0)},
        {"a damaged archive", {images + "z/broken.zip"}, 1, unreadableRow(z + "broken.zip") + totals(1, 0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--summary"};
        arguments.insert(arguments.end(), c.paths.begin(), c.paths.end());
        const ProcessResult result = info(arguments);
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_EQ(asText(result.out), c.out);
    }
}

// A member is an image by the ending of the name it is shown by: the
// Unicode path field's where there is one, over the name field's.
TEST_F(InfoArchiveTest, MemberIsAnImageByTheNameItIsShownBy)
{
    struct Case {
        const char* name;
        std::string raw;
        std::string unicodePath;  // empty: none
        std::string out;
    };
    const std::string archive = images + "named.zip";
    const Case cases[] = {
        {"an image's name over another", "x.bin", "x.d88",
         summaryRow(" 1  B", "DISK B", memberOf(archive, "x.d88")) + totals(1, 0, 0, 1, 0)},
        {"another name over an image's", "x.d88", "x.bin", totals(0, 0, 0, 0, 0)},
        {"an image's name, no Unicode path", "x.d88", "",
         summaryRow(" 1  B", "DISK B", memberOf(archive, "x.d88")) + totals(1, 0, 0, 1, 0)},
        {"another name, no Unicode path", "x.bin", "", totals(0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZipEntryPlan member = storedMember(c.raw, diskB());
        if (!c.unicodePath.empty()) {
            member.centralExtra = unicodePathField(crcOf(textBytes(c.raw)), c.unicodePath);
        }
        put("named.zip", ZipBuilder().member(member).build());
        const ProcessResult result = info({"--summary", archive});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(asText(result.out), c.out);
        EXPECT_EQ(asText(result.err), "");
    }
}

// A member whose name has no ending ("-", as zip names what it reads from a
// pipe) is an image when it starts as one: read whole then, its faults
// reported as any image member's. Others are passed over, a start that
// cannot be read among them.
TEST_F(InfoArchiveTest, MemberWithoutAnEndingIsAnImageWhenItStartsAsOne)
{
    ZipEntryPlan damaged = storedMember("disks/BROKEN", diskB());
    damaged.crc = crcOf(diskB()) ^ 1U;
    ZipEntryPlan packed = storedMember("PACKED", diskB());
    packed.method = 12;
    ZipEntryPlan locked = flagged(storedMember("LOCKED", diskB()), 0x0001);
    put("piped.zip", ZipBuilder()
                         .member(deflatedMember("-", diskA().build()))
                         .member(storedMember("README", textBytes("Disks of the club, 1989.\n")))
                         .member(storedMember("disks/GAME", diskB()))
                         .member(storedMember("disks/", {}))
                         .member(storedMember("TINY", {'x'}))
                         .member(storedMember("NOTES", textBytes(std::string(100, 'n'))))
                         .member(damaged)
                         .member(packed)
                         .member(locked)
                         .member(deflatedMember("notes.txt", diskB()))
                         .build());
    const std::string archive = images + "piped.zip";
    const ProcessResult result = info({"--summary", archive});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), summaryRow(" 1  A 6/6", "DISK A", memberOf(archive, "-")) +
                                      summaryRow(" 1  B", "DISK B", memberOf(archive, "disks/GAME")) +
                                      unreadableRow(memberOf(archive, "disks/BROKEN")) + totals(3, 1, 0, 1, 1));
    EXPECT_EQ(asText(result.err),
              "d88info: cannot read the image '../images/piped.zip (member disks/BROKEN)': CRC-32 mismatch\n");
}

// A member's name is escaped as a path is, in the summary, the full report
// and the notes: C0, DEL, a line end, a C1 control and the bidirectional
// controls as the \xNN of their bytes.
TEST_F(InfoArchiveTest, MemberNamesAreEscapedAsPathsAre)
{
    struct Case {
        const char* name;
        std::string member;
        std::string shown;
    };
    const Case cases[] = {
        {"C0", "a\x01" "b.d88", "a\\x01b.d88"},
        {"DEL", "c\x7F" "d.d88", "c\\x7Fd.d88"},
        {"a line end", "e\nf.d88", "e\\x0Af.d88"},
        {"a C1 control in UTF-8", "g\xC2\x85h.d88", "g\\xC2\\x85h.d88"},
        // Shown as it is, it would read "x88d.exe".
        {"a right-to-left override", "x\xE2\x80\xAE" "exe.d88", "x\\xE2\\x80\\xAEexe.d88"},
        {"a bidirectional isolate", "y\xE2\x81\xA6z.d88", "y\\xE2\\x81\\xA6z.d88"},
    };
    const std::string archive = images + "escaped.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZipEntryPlan bad = storedMember("bad-" + c.member, diskB());
        bad.crc = crcOf(diskB()) ^ 1U;
        put("escaped.zip", ZipBuilder().member(storedMember(c.member, diskB())).member(bad).build());
        const ProcessResult summary = info({"--summary", archive});
        EXPECT_EQ(summary.exitStatus, 1);
        EXPECT_EQ(asText(summary.out), summaryRow(" 1  B", "DISK B", memberOf(archive, c.shown)) +
                                           unreadableRow(memberOf(archive, "bad-" + c.shown)) +
                                           totals(2, 0, 0, 1, 1));
        const std::string note =
            "d88info: cannot read the image '" + memberOf(archive, "bad-" + c.shown) + "': CRC-32 mismatch\n";
        EXPECT_EQ(asText(summary.err), note);
        const ProcessResult full = info({archive});
        EXPECT_EQ(full.exitStatus, 1);
        EXPECT_EQ(asText(full.out).rfind(memberOf(archive, c.shown) + ": 1 disk\n", 0), 0U) << asText(full.out);
        EXPECT_EQ(asText(full.err), note);
    }
}

// Each fault of a member or a directory gives its own line, so that two
// faults that a reader could mistake for one another say which they are.
TEST_F(InfoArchiveTest, EachFaultGivesItsOwnReason)
{
    const Bytes image = diskB();
    const Bytes deflated = deflateRaw(image);
    struct Case {
        const char* name;
        ZipEntryPlan plan;
        std::string reason;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, ZipEntryPlan plan, const std::string& reason) {
        cases.push_back({name, std::move(plan), reason});
    };
    ZipEntryPlan p = storedMember("m.d88", image);
    p.localHeaderOffset = 1;
    add("no local header where the directory says", p, "local header missing or damaged");
    p = storedMember("m.d88", image);
    p.localName = "n.d88";
    add("a local header of another name", p, "local header disagrees with the directory");
    p = deflatedMember("m.d88", image);
    p.dataDescriptor = true;
    p.descriptor = Bytes{0x50, 0x4B, 0x07, 0x08, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    add("a data descriptor that disagrees", p, "data descriptor disagrees with the directory");
    p = storedMember("m.d88", image);
    p.compressedSize = image.size() + 100;
    p.uncompressedSize = image.size() + 100;
    add("data that run into the directory", p, "data lies outside the archive's members");
    p = storedMember("m.d88", image);
    p.uncompressedSize = image.size() + 1;
    add("stored with two sizes", p, "stored size differs from the directory");
    p = deflatedMember("m.d88", image);
    p.compressedSize = deflated.size() - 1;
    add("a deflate stream cut short", p, "deflate data damaged");
    p = deflatedMember("m.d88", image);
    p.uncompressedSize = image.size() - 1;
    add("inflates to more than claimed", p, "inflates to a size other than its header gives");
    p = storedMember("m.d88", image);
    p.crc = crcOf(image) ^ 1U;
    add("a CRC-32 that does not match", p, "CRC-32 mismatch");
    p = storedMember("m.d88", image);
    p.flags = 0x0040;
    add("strong encryption", p, "encrypted");
    p = storedMember("m.d88", image);
    p.method = 12;
    add("bzip2", p, "compression method 12 (bzip2) is not read");
    p = storedMember("m.d88", image);
    p.method = 77;
    add("a method no writer is known to use", p, "compression method 77 is not read");
    p = storedMember("m.d88", image);
    p.zip64 = true;
    p.uncompressedSize = (std::uint64_t{4} << 30) + 1;
    add("more than 4 GiB", p, "larger than 4 GiB");
    p = storedMember("m.d88", image);
    p.localHeaderOffset = 0;
    add("the first member's bytes again", p, "member overlaps another member");

    const std::string archive = images + "fault.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The member that overlaps the first points at it, and has its name.
        const bool overlap = c.reason == "member overlaps another member";
        put("fault.zip",
            ZipBuilder().member(storedMember(overlap ? "m.d88" : "first.d88", image)).member(c.plan).build());
        const ProcessResult result = info({"--summary", archive});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(asText(result.err),
                  "d88info: cannot read the image '" + memberOf(archive, "m.d88") + "': " + c.reason + "\n");
    }

    const Bytes whole = ZipBuilder().member(storedMember("a.d88", image)).member(storedMember("b.d88", image)).build();
    const std::uint64_t directoryAt = 2 * (30 + 5 + image.size());
    struct DirectoryCase {
        const char* name;
        Bytes bytes;
        std::string why;
    };
    Bytes badHeader = whole;
    badHeader[directoryAt + 46 + 5] ^= 0x01;
    const DirectoryCase directories[] = {
        {"no end record", Bytes(whole.begin(), whole.end() - 1), "no end of central directory record"},
        {"a second disk", ZipBuilder().member(storedMember("a.d88", image)).disk(1).build(),
         "the archive is split over several disks"},
        {"a ZIP64 locator that points past its record",
         [&] {
             Bytes b = ZipBuilder().member(storedMember("a.d88", image)).zip64EndRecord().build();
             b[b.size() - 22 - 20 + 8] ^= 0x01;
             return b;
         }(),
         "the ZIP64 end record is missing or damaged"},
        {"a directory past its end", ZipBuilder().member(storedMember("a.d88", image)).directoryOffset(0xFFFFFFF0).build(),
         "it lies outside the archive"},
        {"a damaged central header", badHeader, "a central directory header is damaged"},
        {"a ZIP64 field too short",
         [&] {
             ZipEntryPlan s = storedMember("a.d88", image);
             s.compressedSize = 0xFFFFFFFF;
             s.centralExtra = extraField(0x0001, Bytes(4, 0));
             return ZipBuilder().member(s).build();
         }(),
         "a ZIP64 extra field is too short"},
        {"an entry more than there are", ZipBuilder().member(storedMember("a.d88", image)).entryCount(2).build(),
         "it holds a number of entries other than its end record gives"},
    };
    for (const DirectoryCase& c : directories) {
        SCOPED_TRACE(c.name);
        put("fault.zip", c.bytes);
        const ProcessResult result = info({"--summary", archive});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(asText(result.err),
                  "d88info: cannot read the archive '" + archive + "': directory cannot be read: " + c.why + "\n");
    }
}

// ---- Full report -----------------------------------------------------------

// A member's failures are notes, after the reports of what was read
// (InfoArchiveFormatsTest holds a member's report to its image's).
TEST_F(InfoArchiveTest, FailuresOfMembersAreNotes)
{
    makeTree();
    const ProcessResult faults = info({images + "z/broken.zip", images + "z/faults.zip"});
    EXPECT_EQ(faults.exitStatus, 1);
    EXPECT_EQ(asText(faults.err), treeNotes);
    EXPECT_EQ(asText(faults.out).rfind("../images/z/faults.zip (member ok.d88): 1 disk\n", 0), 0U);
}

// ---- JSON ------------------------------------------------------------------

TEST_F(InfoArchiveTest, JsonGivesTheArchiveAndTheMember)
{
    makeTree();
    // An ASCII stand-in in the name field, the name in a Unicode path field.
    ZipEntryPlan standIn = storedMember("????.d88", diskB());
    const std::string standInName = "????.d88";
    standIn.centralExtra = unicodePathField(crcOf(Bytes(standInName.begin(), standInName.end())), utf8Name);
    put("z/stand-in.zip", ZipBuilder().member(standIn).build());
    const ProcessResult result = info({"--json", images + "z/set.ZIP", images + "z/stand-in.zip",
                                       images + "z/faults.zip", images + "z/broken.zip"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.err), "");
    std::vector<std::string> lines = linesOf(asText(result.out));
    ASSERT_EQ(lines.size(), 12U) << asText(result.out);
    const JsonValue standInLine = parseJson(lines[4]);
    EXPECT_EQ(standInLine["path"].text, "../images/z/stand-in.zip");
    EXPECT_EQ(standInLine["member"].text, utf8Name);
    EXPECT_EQ(standInLine["memberHex"].text, "3F3F3F3F2E643838");
    lines.erase(lines.begin() + 4);
    std::vector<JsonValue> objects(lines.size());
    std::transform(lines.begin(), lines.end(), objects.begin(), parseJson);

    const JsonValue& first = objects[0];
    EXPECT_EQ(first.keys, (std::vector<std::string>{"path", "member", "size", "disks"}));
    EXPECT_EQ(first["path"].text, "../images/z/set.ZIP");
    EXPECT_EQ(first["member"].text, "1.d88");
    EXPECT_EQ(first["size"].integer(), static_cast<long long>(diskA().build().size()));
    EXPECT_EQ(first["disks"][0]["kind"].text, "diskA");

    struct Case {
        const char* name;
        std::size_t line;
        std::string member;
        std::string memberHex;  // empty: none
    };
    const Case cases[] = {
        {"code page 932, unflagged", 1, sjisShown, "836683428358834E2E643838"},
        {"UTF-8, flagged", 2, utf8Name, "E697A5E69CAC2E443737"},
        {"a climb out, plain ASCII", 3, "../up.d88", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonValue& object = objects[c.line];
        EXPECT_EQ(object["path"].text, "../images/z/set.ZIP");
        EXPECT_EQ(object["member"].text, c.member);
        EXPECT_EQ(object.has("memberHex"), !c.memberHex.empty());
        if (!c.memberHex.empty()) {
            EXPECT_EQ(object["memberHex"].text, c.memberHex);
            EXPECT_EQ(object.keys, (std::vector<std::string>{"path", "member", "memberHex", "size", "disks"}));
        }
        EXPECT_EQ(object["size"].integer(), static_cast<long long>(diskB().size()));
    }
    EXPECT_EQ(objects[4]["member"].text, "ok.d88");
    const JsonValue& crc = objects[5];
    EXPECT_EQ(crc.keys, (std::vector<std::string>{"path", "member", "reason"}));
    EXPECT_EQ(crc["path"].text, "../images/z/faults.zip");
    EXPECT_EQ(crc["member"].text, "crc.d88");
    EXPECT_EQ(crc["reason"].text, "CRC-32 mismatch");
    const JsonValue& broken = objects[10];
    EXPECT_EQ(broken.keys, (std::vector<std::string>{"path", "reason"}));
    EXPECT_EQ(broken["path"].text, "../images/z/broken.zip");
    EXPECT_EQ(broken["reason"].text, "directory cannot be read: no end of central directory record");
}

// The name field's bytes stand beside the member's name as memberHex
// whenever either is not plain ASCII, so that a script can tell the member
// whatever the reading of its name.
TEST_F(InfoArchiveTest, JsonGivesTheRawNameWhereEitherNameIsNotPlainAscii)
{
    struct Case {
        const char* name;
        std::string raw;
        std::uint16_t flags;
        std::string unicodePath;  // empty: none
        std::string member;
        std::string memberHex;  // empty: none
    };
    const Case cases[] = {
        {"plain ASCII", "a.d88", 0, "", "a.d88", ""},
        {"plain ASCII in both fields", "a.d88", 0, "b.d88", "b.d88", ""},
        {"code page 932", sjisName, 0, "", sjisShown, "836683428358834E2E643838"},
        {"UTF-8, flagged", utf8Name, 0x0800, "", utf8Name, "E697A5E69CAC2E443737"},
        {"an ASCII stand-in for a Unicode path", "????.d88", 0, utf8Name, utf8Name, "3F3F3F3F2E643838"},
        {"code page 932 under an ASCII Unicode path", sjisName, 0, "disk.d88", "disk.d88",
         "836683428358834E2E643838"},
        {"a control character", "a\x01.d88", 0, "", "a\x01.d88", "61012E643838"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZipEntryPlan member = flagged(storedMember(c.raw, diskB()), c.flags);
        if (!c.unicodePath.empty()) {
            member.centralExtra = unicodePathField(crcOf(textBytes(c.raw)), c.unicodePath);
        }
        put("names.zip", ZipBuilder().member(member).build());
        const ProcessResult result = info({"--json", images + "names.zip"});
        EXPECT_EQ(result.exitStatus, 0);
        const std::vector<std::string> lines = linesOf(asText(result.out));
        ASSERT_EQ(lines.size(), 1U) << asText(result.out);
        const JsonValue object = parseJson(lines[0]);
        EXPECT_EQ(object["member"].text, c.member);
        EXPECT_EQ(object.has("memberHex") ? object["memberHex"].text : "", c.memberHex);
        EXPECT_EQ(object.keys, c.memberHex.empty()
                                   ? (std::vector<std::string>{"path", "member", "size", "disks"})
                                   : (std::vector<std::string>{"path", "member", "memberHex", "size", "disks"}));
    }
}

// ---- Named paths -------------------------------------------------------------

// Named on the command line, a file is told by its bytes: what stands at its
// start first (an archive of any name whose first bytes say so, read or
// not), then its name's ending; a D88 image is an image whatever its name,
// also where its disk name starts as an archive does. A file that its name
// or its first bytes call an archive and that does not read as one is that
// archive's line, never an image of its bytes.
TEST_F(InfoArchiveTest, NamedFileIsToldByItsBytes)
{
    makeTree();
    put("named/archive.bin", ZipBuilder().member(storedMember("a.d88", diskB())).build());
    put("named/no-members", ZipBuilder().build());
    // A disk named "PK" 03 04, as an archive starts, in an image named .zip.
    const Bytes signatureName = {'P', 'K', 3, 4, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put("named/image.zip", DiskBuilder().rawName(signatureName).bootSector(0x7F).build());
    put("named/image.dat", DiskBuilder().rawName(signatureName).bootSector(0x7F).build());
    // A disk named "PQ" 03 04, cut short of its size so that it does not
    // start as a whole image does, in a file named .zip: no archive starts
    // so, nor an image, and its name calls it an archive.
    const Bytes nearSignature = {'P', 'Q', 3, 4, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes nearImage = DiskBuilder().rawName(nearSignature).bootSector(0x7F).build();
    nearImage.resize(nearImage.size() / 2);
    put("named/near.zip", nearImage);
    Bytes cut = readFile(imageDir() / "z/set.ZIP");
    cut.resize(cut.size() / 2);
    put("named/cut.bin", cut);
    put("named/cut.zip", cut);
    const ProcessResult result =
        info({"--summary", images + "named/archive.bin", images + "named/no-members", images + "named/image.zip",
              images + "named/image.dat", images + "named/cut.bin", images + "named/cut.zip", images + "named/near.zip"});
    EXPECT_EQ(result.exitStatus, 1);
    const std::string named = images + "named/";
    EXPECT_EQ(asText(result.out), summaryRow(" 1  B", "DISK B", memberOf(named + "archive.bin", "a.d88")) +
                                      summaryRow(" 1  B", "PK\\x03\\x04A", named + "image.zip") +
                                      summaryRow(" 1  B", "PK\\x03\\x04A", named + "image.dat") +
                                      unreadableRow(named + "cut.bin") + unreadableRow(named + "cut.zip") +
                                      unreadableRow(named + "near.zip") + totals(6, 0, 0, 3, 3));
    const std::string noEnd = "': directory cannot be read: no end of central directory record\n";
    EXPECT_EQ(asText(result.err), "d88info: cannot read the archive '../images/named/cut.bin" + noEnd +
                                      "d88info: cannot read the archive '../images/named/cut.zip" + noEnd +
                                      "d88info: cannot read the archive '../images/named/near.zip" + noEnd);
}

// A self-extracting archive (a program, then the archive) is an archive,
// named on the command line by any name or found in a folder as a .zip; so
// is an archive after any bytes. A D88 image whose end holds an archive is
// an image still.
TEST_F(InfoArchiveTest, ArchiveAfterAProgramIsAnArchive)
{
    Bytes stub = {'M', 'Z', 0x90, 0x00};
    stub.resize(5000, 0xCC);
    const ZipBuilder archive =
        ZipBuilder().member(deflatedMember("a.d88", diskB())).member(storedMember("b.d88", otherDisk()));
    put("sfx/x.exe", ZipBuilder(archive).prefix(stub).build());
    put("sfx/x.zip", ZipBuilder(archive).prefix(stub).build());
    put("sfx/image.d88", concat({diskB(), ZipBuilder(archive).build()}));
    // Zeros before the archive give no disk size, which no image has.
    put("sfx/sfx.exe", ZipBuilder(archive).prefix(Bytes(64, 0)).build());
    const std::string sfx = images + "sfx/";
    const auto members = [&](const std::string& name) {
        return summaryRow(" 1  B", "DISK B", memberOf(sfx + name, "a.d88")) +
               summaryRow(" 1  other", "OTHER", memberOf(sfx + name, "b.d88"));
    };
    const ProcessResult named = info({"--summary", sfx + "x.exe", sfx + "image.d88", sfx + "sfx.exe"});
    EXPECT_EQ(named.exitStatus, 0);
    const std::string imageLine = asText(info({"--summary", sfx + "image.d88"}).out);
    EXPECT_EQ(asText(named.out), members("x.exe") + imageLine.substr(0, imageLine.find('\n') + 1) +
                                     members("sfx.exe") + totals(5, 0, 0, 3, 0));
    EXPECT_EQ(asText(named.err), "");
    const ProcessResult found = info({"--summary", images + "sfx"});
    EXPECT_NE(asText(found.out).find(summaryRow(" 1  B", "DISK B", memberOf(sfx + "x.zip", "a.d88")) +
                                     summaryRow(" 1  other", "OTHER", memberOf(sfx + "x.zip", "b.d88"))),
              std::string::npos)
        << asText(found.out);
}

// Named on the command line, a file that cannot be opened is reported as
// what its name says: a .zip as an archive, with the system's reason.
TEST_F(InfoArchiveTest, NamedFileThatCannotBeOpenedIsReportedAsItsNameSays)
{
#ifdef _WIN32
    GTEST_SKIP() << "file modes are POSIX's";
#else
    if (windowsBuild()) {
        GTEST_SKIP() << "file modes are POSIX's; the Windows build is not tried on them";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "d88info is run as another user, to whom the file's mode applies, only when the tests run "
                        "as root";
    }
    put("locked.zip", ZipBuilder().member(storedMember("a.d88", diskB())).build());
    put("locked.d88", diskB());
    struct Case {
        const char* name;
        std::string file;
        std::string note;
    };
    const Case cases[] = {
        {"an archive", "locked.zip", "cannot read the archive '../images/locked.zip': permission denied"},
        {"an image", "locked.d88", "cannot open the image '../images/locked.d88': permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chmod((imageDir() / c.file).c_str(), 0), 0);
        // Root reads whatever the mode says: d88info runs as a user who
        // does not.
        const ProcessResult result = runUnprivileged({"--summary", images + c.file});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(asText(result.out), unreadableRow(images + c.file) + totals(1, 0, 0, 0, 1));
        EXPECT_EQ(asText(result.err), "d88info: " + c.note + "\n");
    }
#endif
}

#ifdef __linux__
// How often each file in the watched folders was opened, as Linux's inotify
// tells every open, by its folder's and its own name: "once/a.d88".
class OpenCount {
public:
    explicit OpenCount(const std::vector<std::filesystem::path>& folders)
        : watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const std::filesystem::path& folder : folders) {
            // Closes are watched too, for inotify merges an event with the
            // one before it when they are alike: open, close, open is two.
            watched[inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE)] =
                folder.filename().string();
        }
    }
    ~OpenCount() { (void)close(watch); }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    bool ready() const { return watch >= 0 && watched.count(-1) == 0; }

    // The opens since the last look; a folder's own opens are not counted.
    std::map<std::string, int> opens()
    {
        std::map<std::string, int> counts;
        char events[4096];
        ssize_t got = 0;
        while ((got = read(watch, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                inotify_event event{};
                std::memcpy(&event, events + at, sizeof event);
                const char* name = events + at + sizeof event;
                if ((event.mask & IN_Q_OVERFLOW) != 0) {
                    ++counts["lost events"];
                } else if ((event.mask & IN_OPEN) != 0 && event.len > 0 && (event.mask & IN_ISDIR) == 0) {
                    ++counts[watched[event.wd] + "/" + std::string(name)];
                }
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        return counts;
    }

private:
    int watch;
    std::map<int, std::string> watched;
};
#endif

// Each file is opened once: named, it is told an archive or an image by the
// bytes of the one open file, which is then read as that; found in a
// folder, it is opened as what its name says.
TEST_F(InfoArchiveTest, EachFileIsOpenedOnce)
{
#ifndef __linux__
    GTEST_SKIP() << "the opens are counted with Linux's inotify";
#else
    if (windowsBuild()) {
        GTEST_SKIP() << "the opens are counted with Linux's inotify, which wine's own opens would confuse";
    }
    const Bytes archive = ZipBuilder().member(storedMember("a.d88", diskB())).build();
    Bytes cut = archive;
    cut.resize(cut.size() - 4);
    put("once/image.d88", diskB());
    put("once/archive.zip", archive);
    put("once/image.zip", diskB());
    put("once/archive.d88", archive);
    put("once/cut.zip", cut);
    put("once/cut.bin", cut);
    put("walked/image.d88", diskB());
    put("walked/archive.zip", archive);
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::map<std::string, int> opens;
        int exitStatus;
    };
    const Case cases[] = {
        {"a named image", {"once/image.d88"}, {{"once/image.d88", 1}}, 0},
        {"a named archive", {"once/archive.zip"}, {{"once/archive.zip", 1}}, 0},
        {"an image named as an archive", {"once/image.zip"}, {{"once/image.zip", 1}}, 0},
        {"an archive named as an image", {"once/archive.d88"}, {{"once/archive.d88", 1}}, 0},
        {"a damaged archive named as one", {"once/cut.zip"}, {{"once/cut.zip", 1}}, 1},
        {"a damaged archive of another name, told by its first bytes", {"once/cut.bin"}, {{"once/cut.bin", 1}}, 1},
        {"a folder's image and archive", {"walked"}, {{"walked/image.d88", 1}, {"walked/archive.zip", 1}}, 0},
    };
    OpenCount count({imageDir() / "once", imageDir() / "walked"});
    ASSERT_TRUE(count.ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--summary"};
        for (const std::string& path : c.paths) {
            arguments.push_back(images + path);
        }
        const ProcessResult result = info(arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << asText(result.err);
        EXPECT_EQ(count.opens(), c.opens);
    }
#endif
}

// An archive that the walk listed as a file and that is a FIFO by the time
// its turn comes is opened without waiting, found no regular file, and
// reported as an archive that cannot be read: the archive reader is never
// handed a source without an end.
TEST_F(InfoArchiveTest, ArchiveReplacedByAFifoDuringTheWalkIsReported)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are POSIX's";
#else
    if (windowsBuild()) {
        GTEST_SKIP() << "FIFOs are POSIX's; the Windows build is not tried on them";
    }
    // The folder r is listed first; its z.zip is read after the 3,000
    // images of r/a, whose lines fill the pipe of standard output long
    // before: held there, the walk reaches z.zip only after the swap, also
    // with the most files that sixteen workers read ahead of the output.
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        put("r/a/" + std::to_string(1000 + i) + ".d88", diskB());
    }
    for (const char* jobs : {"1", "16"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        ProcessResult result;
        Bytes output;
        const Bytes archive = ZipBuilder().member(storedMember("a.d88", diskB())).build();
        ASSERT_TRUE(runWithFifoSwapped({"-j", jobs}, images + "r", "r/z.zip", archive, result, output));
        const std::string out = asText(output);
        ASSERT_NE(out.find("../images/r/a/" + std::to_string(1000 + count - 1) + ".d88\n"), std::string::npos)
            << "the run was ended";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(out.find(unreadableRow(images + "r/z.zip") + totals(count + 1, 0, 0, count, 1)), std::string::npos)
            << out.substr(out.size() - 300);
        EXPECT_EQ(asText(result.err), "d88info: cannot read the archive '../images/r/z.zip': not a regular file\n");
    }
#endif
}

// The directory is walked without keeping its entries: two million of them,
// none an image but the first, read under a limit of the address space
// that keeping them (some 300 MB) would pass.
TEST_F(InfoArchiveTest, MemoryDoesNotGrowWithTheDirectory)
{
    if (const char* why = addressSpaceCannotBeLimited()) {
        GTEST_SKIP() << why;
    }
    put("many.zip", ZipBuilder()
                        .member(storedMember("first.d88", diskB()))
                        .member(storedMember("x", {'x'}))
                        .repeatLastEntry(1999999)
                        .zip64EndRecord()
                        .build());
    ProcessOptions options;
    options.addressSpaceLimit = std::uint64_t{250} << 20;
    // One worker: each more thread reserves address space of its own (its
    // stack, its allocator's arena), whatever the directory.
    const ProcessResult result = run({"-j", "1", "--summary", images + "many.zip"}, options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out),
              summaryRow(" 1  B", "DISK B", memberOf(images + "many.zip", "first.d88")) + totals(1, 0, 0, 1, 0));
    EXPECT_EQ(asText(result.err), "");
}

// A member is inflated into room of its own size, made once a sixteenth of
// it has arrived, and the room of the member before it is let go first:
// 400 MiB, then 700 MiB of zeros read under a limit of the address space
// that a run of growing copies (512 MiB held while 700 MiB are made) would
// pass, as would the two members' room held at once.
TEST_F(InfoArchiveTest, AMemberCostsItsOwnSize)
{
    if (const char* why = addressSpaceCannotBeLimited()) {
        GTEST_SKIP() << why;
    }
    const auto zeros = [](const char* name, std::uint64_t mebibytes) {
        ZipEntryPlan member = deflatedMember(name, {});
        member.payload = deflatedZeros(mebibytes);
        member.uncompressedSize = mebibytes << 20;
        member.crc = crcOfZeros(mebibytes);
        return member;
    };
    put("big.zip", ZipBuilder()
                       .member(zeros("first.d88", 400))
                       .member(zeros("big.d88", 700))
                       .member(storedMember("after.d88", diskB()))
                       .build());
    ProcessOptions options;
    options.addressSpaceLimit = std::uint64_t{1000} << 20;
    const ProcessResult result = run({"-j", "1", "--summary", images + "big.zip"}, options);
    EXPECT_EQ(asText(result.err), "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(asText(result.out).find(summaryRow(" 1  B", "DISK B", memberOf(images + "big.zip", "after.d88"))),
              std::string::npos)
        << asText(result.out);
}

// A size that lies costs only the bytes that arrive: 2 MiB of bytes that
// do not compress, in a member that says it inflates to nearly 4 GiB, read
// under a limit of the address space that room made for the size it states
// (or for all its deflate data could give) would pass.
TEST_F(InfoArchiveTest, AMemberWhoseSizeLiesCostsTheBytesThatArrive)
{
    if (const char* why = addressSpaceCannotBeLimited()) {
        GTEST_SKIP() << why;
    }
    Bytes noise(std::size_t{2} << 20);
    std::uint32_t state = 1;
    for (std::uint8_t& byte : noise) {
        state = state * 1103515245U + 12345U;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    ZipEntryPlan lying = deflatedMember("lying.d88", noise);
    lying.uncompressedSize = 0xFFFFFFF0U;
    put("lying.zip", ZipBuilder().member(lying).member(storedMember("after.d88", diskB())).build());
    ProcessOptions options;
    options.addressSpaceLimit = std::uint64_t{300} << 20;
    const std::string zip = images + "lying.zip";
    const ProcessResult result = run({"-j", "1", "--summary", zip}, options);
    EXPECT_EQ(asText(result.err), "d88info: cannot read the image '" + memberOf(zip, "lying.d88") +
                                      "': inflates to a size other than its header gives\n");
    EXPECT_EQ(asText(result.out), unreadableRow(memberOf(zip, "lying.d88")) +
                                      summaryRow(" 1  B", "DISK B", memberOf(zip, "after.d88")) + totals(2, 0, 0, 1, 1));
}

// An archive whose 2,000 directory entries all point at one member reads
// that member once: every other entry is a line of its own, at once.
TEST_F(InfoArchiveTest, EntriesThatShareOneMemberReadItOnce)
{
    ZipBuilder builder;
    ZipEntryPlan shared = deflatedMember("shared.d88", diskB());
    builder.member(shared);
    shared.localHeaderOffset = 0;
    builder.member(shared).repeatLastEntry(1998);
    put("overlap.zip", builder.build());
    const std::string member = memberOf(images + "overlap.zip", "shared.d88");
    std::string out = summaryRow(" 1  B", "DISK B", member);
    std::string err;
    for (int i = 1; i < 2000; ++i) {
        out += unreadableRow(member);
        err += "d88info: cannot read the image '" + member + "': member overlaps another member\n";
    }
    const ProcessResult result = info({"--summary", images + "overlap.zip"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(asText(result.out), out + totals(2000, 0, 0, 1, 1999));
    EXPECT_EQ(asText(result.err), err);
}

// Each archive's file is closed before the next is opened: 40 archives
// read under a limit of 24 open files.
TEST_F(InfoArchiveTest, EachArchiveIsClosedBeforeTheNext)
{
#ifdef _WIN32
    GTEST_SKIP() << "the open files are limited with POSIX's setrlimit";
#else
    if (launched()) {
        GTEST_SKIP() << "a launcher (wine, valgrind) holds files of its own";
    }
    std::string out;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "open/" + std::to_string(10 + i) + ".zip";
        put(name, ZipBuilder().member(storedMember("a.d88", diskB())).build());
        out += summaryRow(" 1  B", "DISK B", memberOf(images + name, "a.d88"));
    }
    ProcessOptions options;
    options.openFilesLimit = 24;
    const ProcessResult result = run({"--summary", images + "open"}, options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), out + totals(40, 0, 0, 40, 0));
    EXPECT_EQ(asText(result.err), "");
#endif
}

// Archives whose members and directory lie past 2 GiB and past 4 GiB of
// their file (after that many bytes, in a file with a hole), read at those
// positions: on Windows with the position's high half.
TEST_F(InfoArchiveTest, ArchivePast4GiBIsReadWhereItLies)
{
    const Bytes archive = ZipBuilder().member(deflatedMember("a.d88", diskB())).build();
    std::filesystem::create_directories(imageDir() / "far");
    for (const auto& [name, at] : {std::pair<const char*, std::int64_t>{"2.zip", std::int64_t{5} << 29},
                                   std::pair<const char*, std::int64_t>{"4.zip", std::int64_t{9} << 29}}) {
        if (!writeSparseFile(imageDir() / "far" / name, {{at, archive}})) {
            GTEST_SKIP() << "the file system here keeps no holes in files; an archive of gigabytes is not written";
        }
    }
    const ProcessResult result = run({"--summary", images + "far"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(asText(result.out), summaryRow(" 1  B", "DISK B", memberOf(images + "far/2.zip", "a.d88")) +
                                      summaryRow(" 1  B", "DISK B", memberOf(images + "far/4.zip", "a.d88")) +
                                      totals(2, 0, 0, 2, 0));
    EXPECT_EQ(asText(result.err), "");
}

// ---- An archive made by a real writer ------------------------------------------

// Debian's zip, stored, deflated and encrypted, the images written to files
// first as a collection would hold them.
TEST_F(InfoArchiveTest, ArchivesOfDebiansZipAreRead)
{
    if (std::string(D88CUT_ZIP).empty()) {
        GTEST_SKIP() << "Debian's zip is not installed";
    }
    const std::filesystem::path in = imageDir() / "in";
    put("in/disk-a.d88", diskA().build());
    put("in/disk-b.D88", diskB());
    put("in/notes.txt", textBytes("Two disks.\n"));
    put("in/" + utf8Name, diskB());
    const std::vector<std::vector<std::string>> commands = {
        {"-q", "-X", "-9", "../deflated.zip", "disk-a.d88", "notes.txt", "disk-b.D88", utf8Name},
        {"-q", "-X", "-0", "../stored.zip", "disk-a.d88"},
        {"-q", "-X", "-P", "secret", "../encrypted.zip", "disk-b.D88"},
    };
    for (const std::vector<std::string>& words : commands) {
        std::vector<std::string> argv = {"zip"};
        argv.insert(argv.end(), words.begin(), words.end());
        const ProcessResult made = runProcess(D88CUT_ZIP, argv, in, std::nullopt);
        ASSERT_EQ(made.exitStatus, 0) << asText(made.err);
    }
    const ProcessResult result =
        info({"--summary", images + "deflated.zip", images + "stored.zip", images + "encrypted.zip"});
    EXPECT_EQ(result.exitStatus, 1);
    const std::string deflated = images + "deflated.zip";
    EXPECT_EQ(asText(result.out), summaryRow(" 1  A 6/6", "DISK A", memberOf(deflated, "disk-a.d88")) +
                                      summaryRow(" 1  B", "DISK B", memberOf(deflated, "disk-b.D88")) +
                                      summaryRow(" 1  B", "DISK B", memberOf(deflated, utf8Name)) +
                                      summaryRow(" 1  A 6/6", "DISK A", memberOf(images + "stored.zip", "disk-a.d88")) +
                                      unreadableRow(memberOf(images + "encrypted.zip", "disk-b.D88")) +
                                      totals(5, 2, 0, 2, 1));
    EXPECT_EQ(asText(result.err),
              "d88info: cannot read the image '../images/encrypted.zip (member disk-b.D88)': encrypted\n");
}

}  // namespace
