// d88info over archives of every format it reads, one table of formats
// (ZIP and LZH) walked by each test: what a walk shows of an archive does
// not depend on its format, so each case is written once.
//
// A Windows build (D88INFO_EXE with D88CUT_LAUNCHER, under wine) runs every
// case but the progress on a pseudo-terminal and the limit of the address
// space.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/Terminal.h"
#include "tests/support/ZipBuilder.h"

namespace {

const std::string images = "../images/";

struct Member {
    std::string name;
    Bytes data;
};

Bytes zipOf(const std::vector<Member>& members)
{
    ZipBuilder builder;
    for (const Member& member : members) {
        builder.member(storedMember(member.name, member.data));
    }
    return builder.build();
}

// Of every header level in turn.
Bytes lzhOf(const std::vector<Member>& members)
{
    LzhBuilder builder;
    int level = 0;
    for (const Member& member : members) {
        builder.member(lzhMember(member.name, member.data, level));
        level = (level + 1) % 3;
    }
    return builder.build();
}

// A ZIP cut short before its directory; an LZH whose first header's
// checksum does not hold.
Bytes damagedZip(Bytes archive)
{
    archive.resize(archive.size() / 2);
    return archive;
}
Bytes damagedLzh(Bytes archive)
{
    archive[1] ^= 1U;
    return archive;
}

// A member that claims gigabytes and compresses them into a few: 3 GiB of
// deflated zeros; 900 bytes of -lh5- blocks that decode to 2 GiB (one
// literal, then 128 blocks of 65,535 matches of 256 bytes, one back).
ZipEntryPlan zipBomb()
{
    constexpr std::uint64_t mebibytes = 3072;
    ZipEntryPlan big = deflatedMember("big.d88", {});
    big.payload = deflatedZeros(mebibytes);
    big.uncompressedSize = mebibytes << 20;
    big.crc = crcOfZeros(mebibytes);
    return big;
}
Bytes zipBombThen(const Member& after)
{
    return ZipBuilder().member(zipBomb()).member(storedMember(after.name, after.data)).build();
}
Bytes lzhBombThen(const Member& after)
{
    BitWriter bits;
    const auto block = [&](std::uint32_t count, std::uint32_t code) {
        bits.put(count, 16).put(0, 5).put(0, 5).put(0, 9).put(code, 9).put(0, 4).put(0, 4);
    };
    block(1, 'A');
    for (int n = 0; n < 128; ++n) {
        block(65535, 509);
    }
    LzhEntryPlan bomb = lzhMember("big.d88", {}, 0);
    bomb.method = "-lh5-";
    bomb.payload = bits.bytes();
    bomb.originalSize = 1 + 128U * 65535U * 256U;
    return LzhBuilder().member(bomb).member(lzhMember(after.name, after.data, 1)).build();
}

struct Format {
    const char* name;
    const char* ending;
    // Another format's ending, which its bytes outweigh.
    const char* otherEnding;
    Bytes (*archiveOf)(const std::vector<Member>& members);
    Bytes (*damage)(Bytes archive);
    std::string damagedReason;
    // Whether a damaged archive is still one by its first bytes, named
    // nothing that says so.
    bool damagedStartsAsOne;
    Bytes (*bombThen)(const Member& after);
};

const Format formats[] = {
    {"ZIP", ".zip", ".lzh", zipOf, damagedZip, "directory cannot be read: no end of central directory record", true,
     zipBombThen},
    {"LZH", ".lzh", ".zip", lzhOf, damagedLzh, "header cannot be read: its checksum does not match", false,
     lzhBombThen},
};

class InfoArchiveFormatsTest : public ProgramTest {
protected:
    InfoArchiveFormatsTest() : ProgramTest(D88INFO_DEFAULT_EXE, "D88INFO_EXE") {}
};

}  // namespace

// A member's full report is the report of the same bytes as a file, but for
// its first line, which names the archive and the member.
TEST_F(InfoArchiveFormatsTest, FullReportOfAMemberIsTheReportOfItsImage)
{
    put("f/a.d88", diskA().build());
    const ProcessResult loose = run({images + "f/a.d88"});
    ASSERT_EQ(loose.exitStatus, 0);
    const std::string looseReport = asText(loose.out);
    const std::string firstLine = "../images/f/a.d88: 1 disk\n";
    ASSERT_EQ(looseReport.rfind(firstLine, 0), 0U) << looseReport;
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string archive = std::string("f/b/one") + format.ending;
        put(archive, format.archiveOf({{"game.d88", diskA().build()}}));
        std::string expected = looseReport;
        expected.replace(0, firstLine.size(), memberOf(images + archive, "game.d88") + ": 1 disk\n");
        const ProcessResult member = run({images + archive});
        EXPECT_EQ(member.exitStatus, 0);
        EXPECT_EQ(asText(member.out), expected);
    }
}

// Named on the command line, a file is told by its bytes before its name:
// an archive whatever its ending, an image named as an archive an image; a
// damaged archive named as one is that archive's line, and named nothing
// that says so, an archive only where its first bytes still say so.
TEST_F(InfoArchiveFormatsTest, NamedFileIsToldByItsBytes)
{
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string n = images + "n/" + format.name + "/";
        const Bytes archive = format.archiveOf({{"m.d88", diskB()}});
        const std::string here = std::string("n/") + format.name + "/";
        put(here + "archive", archive);
        put(here + "archive.d88", archive);
        put(here + "archive" + format.otherEnding, archive);
        put(here + "image" + format.ending, diskB());
        put(here + "damaged" + format.ending, format.damage(archive));
        put(here + "damaged", format.damage(archive));
        const std::string cannotRead = "d88info: cannot read the archive '";
        struct Case {
            const char* name;
            std::string file;
            int status;
            std::string out;
            std::string err;
        };
        const std::string damaged = n + "damaged";
        const Case cases[] = {
            {"no ending", "archive", 0, summaryRow(" 1  B", "DISK B", memberOf(n + "archive", "m.d88")), ""},
            {"an image's ending", "archive.d88", 0,
             summaryRow(" 1  B", "DISK B", memberOf(n + "archive.d88", "m.d88")), ""},
            {"another format's ending", std::string("archive") + format.otherEnding, 0,
             summaryRow(" 1  B", "DISK B", memberOf(n + "archive" + format.otherEnding, "m.d88")), ""},
            {"an image named as an archive", std::string("image") + format.ending, 0,
             summaryRow(" 1  B", "DISK B", n + "image" + format.ending), ""},
            {"a damaged archive named as one", std::string("damaged") + format.ending, 1,
             unreadableRow(damaged + format.ending),
             cannotRead + damaged + format.ending + "': " + format.damagedReason + "\n"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const ProcessResult result = run({"--summary", n + c.file});
            EXPECT_EQ(result.exitStatus, c.status);
            const int unreadable = c.status;
            EXPECT_EQ(asText(result.out), c.out + totals(1, 0, 0, 1 - unreadable, unreadable));
            EXPECT_EQ(asText(result.err), c.err);
        }
        const ProcessResult nameless = run({"--summary", damaged});
        EXPECT_EQ(asText(nameless.out).find("(member"), std::string::npos) << asText(nameless.out);
        EXPECT_EQ(asText(nameless.err),
                  format.damagedStartsAsOne ? cannotRead + damaged + "': " + format.damagedReason + "\n" : "");
    }
}

// A member that the memory at hand cannot hold is a line, and the walk goes
// on to the next member and the next archive, under a limit of some 1.5 GB
// of address space.
TEST_F(InfoArchiveFormatsTest, MemberTooLargeForTheMemoryIsALineAndTheWalkGoesOn)
{
    if (const char* why = addressSpaceCannotBeLimited()) {
        GTEST_SKIP() << why;
    }
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string here = std::string("m/") + format.name + "/";
        put(here + "1" + format.ending, format.bombThen({"after.d88", diskB()}));
        put(here + "2" + format.ending, format.archiveOf({{"next.d88", diskB()}}));
        ProcessOptions options;
        options.addressSpaceLimit = std::uint64_t{1500000} * 1024;
        const ProcessResult result = run({"--summary", images + here}, options);
        EXPECT_EQ(result.exitStatus, 1);
        const std::string first = images + here + "1" + format.ending;
        EXPECT_EQ(asText(result.out),
                  unreadableRow(memberOf(first, "big.d88")) +
                      summaryRow(" 1  B", "DISK B", memberOf(first, "after.d88")) +
                      summaryRow(" 1  B", "DISK B", memberOf(images + here + "2" + format.ending, "next.d88")) +
                      totals(3, 0, 0, 2, 1));
        EXPECT_EQ(asText(result.err), "d88info: cannot read the image '" + memberOf(first, "big.d88") +
                                          "': too large for the memory at hand\n");
    }
}

// The progress counts an archive's image members as the images they are:
// 1,000 of them in one archive, not its text member, nor the archive, nor
// the text beside it.
TEST_F(InfoArchiveFormatsTest, ProgressCountsMembersAsImages)
{
    if (windowsBuild()) {
        GTEST_SKIP() << "a pseudo-terminal is POSIX's; wine shows the program no console on it";
    }
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        std::vector<Member> members;
        members.reserve(1001);
        for (int i = 0; i < 1000; ++i) {
            members.push_back({"image-" + std::to_string(1000 + i) + ".d88", diskB()});
        }
        members.push_back({"notes.txt", textBytes("Not an image.\n")});
        const std::string here = std::string("long/") + format.name;
        put(here + "/set" + format.ending, format.archiveOf(members));
        put(here + "/notes.txt", textBytes("Not an image.\n"));
        TerminalOptions options;
        options.columns = 200;
        options.errorsOnTerminal = true;
        options.outputOnTerminal = false;
        options.holdOutput = std::chrono::milliseconds(1100);
        options.pauseBetweenBlocks = std::chrono::milliseconds(120);
        const TerminalRun result =
            runOnTerminal(program, {program.string(), images + here}, workDir(), launcher, options);
        EXPECT_EQ(result.exitStatus, 0);
        const std::string written = asText(result.terminal);
        EXPECT_NE(written.find(" of 1000 images read, in ../images/" + here), std::string::npos) << written;
        EXPECT_EQ(written.find(" of 1001 images read"), std::string::npos) << written;
        EXPECT_EQ(written.find(" of 1 images read"), std::string::npos) << written;
    }
}
