// The LZH reader: archives built in code with the LZH builder (every header
// level, names with folders and Shift_JIS bytes, a fault planted in each),
// the decoder on bit streams written here, and archives that Debian's jlha
// makes at test time in every level and method (LzhWriterArchives.cmake,
// run on this machine also for the Windows build, whose tests then read
// them under wine).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "d88/FileSource.h"
#include "d88/MemorySource.h"
#include "tests/support/FailingSource.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/LzhBuilder.h"
#include "archive/LzhArchive.h"
#include "archive/LzhDecoder.h"

namespace {

// A file that does not open gives an empty result and no error, so a comparison with these bytes
// tells an unreadable file from a member only when the member holds something.
Bytes fileBytes(const std::filesystem::path& path)
{
    // Binary mode matters on Windows, where a text stream would turn CR LF into LF and change the
    // bytes compared.
    std::ifstream in(path, std::ios::binary);
    // The streambuf iterators take each byte as it is; the formatted istream_iterator would skip
    // white space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LzhArchiveTest : public ::testing::Test {
protected:
    // Opens the reader on a copy of the bytes held by the fixture, so a temporary built in the
    // call may go away. The order is fixed: the copy comes first, as the source is given its
    // address and size, and the archive is opened last, since replacing memory destroys the source
    // it was opened on before.
    void openArchive(const Bytes& bytes)
    {
        archiveBytes = bytes;
        memory = std::make_unique<MemorySource>(archiveBytes.data(), static_cast<std::int64_t>(archiveBytes.size()));
        archive.open(*memory);
    }

    // The first member's header and, where it reads, the member.
    struct FirstMember {
        ArchiveStatus header;
        ArchiveStatus read;
        LzhMember member;
    };
    FirstMember first(const Bytes& bytes)
    {
        openArchive(bytes);
        FirstMember result{archive.next(member), ArchiveStatus::end, {}};
        if (result.header == ArchiveStatus::ok) {
            result.read = archive.read(member, out);
        }
        result.member = member;
        return result;
    }

    // Members are destroyed in the reverse of this order: the archive first, then the source it
    // was opened on, then the bytes behind that source. Keep the three in this order.
    Bytes archiveBytes;
    std::unique_ptr<MemorySource> memory;
    LzhArchive archive;
    LzhMember member;
    std::vector<std::uint8_t> out;
};

// ---- Headers and names -----------------------------------------------------

TEST_F(LzhArchiveTest, ReadsStoredMembersOfEveryLevelInOrder)
{
    const Bytes image = DiskBuilder().name("DISK").bootSector(0x7F).build();
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LzhEntryPlan folder = lzhMember("b.d77", textBytes("second"), level);
        folder.osId = 'U';
        openArchive(LzhBuilder()
                        .member(lzhMember("a.d88", image, level))
                        .member(folder)
                        .member(lzhMember("empty", {}, level))
                        .build());
        ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
        EXPECT_EQ(member.rawName, "a.d88");
        EXPECT_EQ(member.method, "-lh0-");
        EXPECT_EQ(member.level, level);
        EXPECT_EQ(member.originalSize, image.size());
        EXPECT_EQ(member.compressedSize, image.size());
        EXPECT_EQ(member.crc16, lzhCrcOf(image));
        EXPECT_EQ(member.headerStart, 0U);
        ASSERT_EQ(archive.read(member, out), ArchiveStatus::ok);
        EXPECT_EQ(out, image);
        ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
        EXPECT_EQ(member.rawName, "b.d77");
        EXPECT_EQ(member.osId, level == 0 ? 0 : 'U');
        ASSERT_EQ(archive.read(member, out), ArchiveStatus::ok);
        EXPECT_EQ(out, textBytes("second"));
        ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
        ASSERT_EQ(archive.read(member, out), ArchiveStatus::ok);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(archive.next(member), ArchiveStatus::end);
        EXPECT_EQ(archive.next(member), ArchiveStatus::end);
    }
}

// The folder's parts, ended by LHA's 0xFF, and a level 0 name's '\' read as
// '/'; a '\' that is the second byte of a Shift_JIS character (ソ is 0x83
// 0x5C) stays.
TEST_F(LzhArchiveTest, NamesKeepTheirFolderWithSlashes)
{
    struct Case {
        const char* name;
        int level;
        std::string folder;
        std::string fileName;
        std::string expected;
    };
    const Case cases[] = {
        {"level 2 folder ended by 0xFF", 2, "disks\xFF", "x.d88", "disks/x.d88"},
        {"level 2 folder of two parts", 2, "a\xFF" "b\xFF", "x.d88", "a/b/x.d88"},
        {"level 1 folder without its last 0xFF", 1, "disks", "x.d88", "disks/x.d88"},
        {"level 0 name with backslashes", 0, "", "a\\b\\x.d88", "a/b/x.d88"},
        {"level 0 name with 0xFF", 0, "", "a\xFFx.d88", "a/x.d88"},
        {"Shift_JIS second byte 0x5C", 0, "", "\x83\x5C\\\x83\x5C.d88", "\x83\x5C/\x83\x5C.d88"},
        {"Shift_JIS folder", 2, "\x83\x51\x81\x5B\x83\x80\xFF", "\x83\x5C.d88",
         "\x83\x51\x81\x5B\x83\x80/\x83\x5C.d88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LzhEntryPlan plan = lzhMember(c.fileName, textBytes("x"), c.level);
        plan.folder = c.folder;
        ASSERT_EQ(first(LzhBuilder().member(plan).build()).header, ArchiveStatus::ok);
        EXPECT_EQ(member.rawName, c.expected);
    }
}

TEST_F(LzhArchiveTest, ArchiveEndsAtTheEndMarkerOrTheFileEnd)
{
    const Bytes one = LzhBuilder().member(lzhMember("a.d88", textBytes("a"))).build();
    struct Case {
        const char* name;
        Bytes bytes;
        int members;
    };
    Bytes trailing = one;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    const Case cases[] = {
        {"end marker", one, 1},
        {"no end marker", LzhBuilder().member(lzhMember("a.d88", textBytes("a"))).noEndMarker().build(), 1},
        {"bytes after the end marker", trailing, 1},
        {"nothing", {}, 0},
        {"only the end marker", {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openArchive(c.bytes);
        int members = 0;
        ArchiveStatus status = ArchiveStatus::ok;
        while ((status = archive.next(member)) == ArchiveStatus::ok) {
            ++members;
        }
        EXPECT_EQ(status, ArchiveStatus::end);
        EXPECT_EQ(members, c.members);
    }
}

// ---- Faults ----------------------------------------------------------------

// Each archive plants one fault in its first member: its header does not
// read (and no member follows it), or the member does not, with its line.
TEST_F(LzhArchiveTest, FaultsAreReportedWithTheirReason)
{
    const Bytes data = textBytes("member bytes");
    const auto plan = [&](int level) { return lzhMember("m.d88", data, level); };
    LzhEntryPlan wrongCrc = plan(2);
    wrongCrc.crc = static_cast<std::uint16_t>(lzhCrcOf(data) ^ 1U);
    LzhEntryPlan lh1 = plan(2);
    lh1.method = "-lh1-";
    LzhEntryPlan lz5 = plan(1);
    lz5.method = "-lz5-";
    LzhEntryPlan notMethod = plan(2);
    notMethod.method = "-xh5-";
    LzhEntryPlan badFifth = plan(2);
    badFifth.method = "-lh0x";
    LzhEntryPlan checksum0 = plan(0);
    checksum0.checksum = 0x5A;
    LzhEntryPlan checksum1 = plan(1);
    checksum1.checksum = 0x5A;
    LzhEntryPlan headerCrc1 = plan(1);
    headerCrc1.headerCrc = 0x1234;
    LzhEntryPlan headerCrc2 = plan(2);
    headerCrc2.headerCrc = 0x1234;
    LzhEntryPlan pastEnd = plan(2);
    pastEnd.compressedSize = static_cast<std::uint32_t>(data.size() + 2);  // the end marker and one byte more
    LzhEntryPlan atEnd = plan(2);
    atEnd.compressedSize = static_cast<std::uint32_t>(data.size() + 1);  // the end marker taken as data
    atEnd.originalSize = static_cast<std::uint32_t>(data.size() + 1);
    LzhEntryPlan storedLie = plan(0);
    storedLie.originalSize = static_cast<std::uint32_t>(data.size() - 1);
    LzhEntryPlan largest = plan(2);
    largest.originalSize64 = std::uint64_t{2} << 30;
    largest.compressedSize64 = data.size();
    LzhEntryPlan tooLarge = largest;
    tooLarge.originalSize64 = (std::uint64_t{2} << 30) + 1;
    LzhEntryPlan level3 = plan(2);
    level3.levelByte = 3;
    LzhEntryPlan folder = lzhMember("disks.d88", {}, 2);
    folder.method = "-lhd-";
    LzhEntryPlan shortExtended = plan(1);
    Bytes cutLevel1 = LzhBuilder().member(plan(1)).build();
    cutLevel1.resize(30);  // inside its extended headers
    Bytes cutLevel2 = LzhBuilder().member(plan(2)).build();
    cutLevel2.resize(24);
    Bytes cutFixed = LzhBuilder().member(plan(0)).build();
    cutFixed.resize(21);
    Bytes zeroExtended = LzhBuilder().member(plan(2)).build();
    zeroExtended[24] = 2;  // an extended header of 2 bytes holds no type and no next size
    zeroExtended[25] = 0;
    // The same, where the first extended header is the name's.
    LzhEntryPlan nameFirst = plan(2);
    nameFirst.withHeaderCrc = false;
    Bytes zeroName = LzhBuilder().member(nameFirst).build();
    zeroName[24] = 2;
    zeroName[25] = 0;
    // A level 3 header as the archive's last bytes: its fixed part whole,
    // and one byte short of it.
    Bytes lastLevel3 = LzhBuilder().member(level3).build();
    lastLevel3.resize(22);
    Bytes cutLevel3 = lastLevel3;
    cutLevel3.resize(21);
    Bytes badLevel1Size = LzhBuilder().member(plan(1)).build();
    badLevel1Size[7] = 1;  // less than its extended headers
    badLevel1Size[8] = badLevel1Size[9] = badLevel1Size[10] = 0;
    badLevel1Size[1] = 0;
    {
        unsigned sum = 0;
        for (std::size_t at = 2; at < std::size_t{badLevel1Size[0]} + 2; ++at) {
            sum += badLevel1Size[at];
        }
        badLevel1Size[1] = static_cast<std::uint8_t>(sum & 0xFFU);
    }

    struct Case {
        const char* name;
        Bytes bytes;
        ArchiveStatus header;
        ArchiveStatus read;
        std::string text;
    };
    const auto one = [](const LzhEntryPlan& p) { return LzhBuilder().member(p).build(); };
    const Case cases[] = {
        {"wrong CRC-16", one(wrongCrc), ArchiveStatus::ok, ArchiveStatus::crc16Mismatch, "CRC-16 mismatch"},
        {"method -lh1-", one(lh1), ArchiveStatus::ok, ArchiveStatus::unsupportedMethod, "method -lh1- is not read"},
        {"method -lz5-", one(lz5), ArchiveStatus::ok, ArchiveStatus::unsupportedMethod, "method -lz5- is not read"},
        {"a folder", one(folder), ArchiveStatus::ok, ArchiveStatus::folder, "a folder"},
        {"stored size lies", one(storedLie), ArchiveStatus::ok, ArchiveStatus::storedSizeDiffersFromHeader,
         "stored size differs from its header"},
        {"2 GiB claimed, stored in fewer", one(largest), ArchiveStatus::ok, ArchiveStatus::storedSizeDiffersFromHeader,
         "stored size differs from its header"},
        {"more than 2 GiB claimed", one(tooLarge), ArchiveStatus::ok, ArchiveStatus::largerThan2GiB, "larger than 2 GiB"},
        {"end marker taken as data", one(atEnd), ArchiveStatus::ok, ArchiveStatus::crc16Mismatch, "CRC-16 mismatch"},
        {"no method at offset 2", one(notMethod), ArchiveStatus::badHeader, ArchiveStatus::end,
         "header cannot be read: its sizes or extended headers are damaged"},
        {"a method whose fifth byte is not '-'", one(badFifth), ArchiveStatus::badHeader, ArchiveStatus::end,
         "header cannot be read: its sizes or extended headers are damaged"},
        {"level 0 checksum", one(checksum0), ArchiveStatus::badHeaderChecksum, ArchiveStatus::end,
         "header cannot be read: its checksum does not match"},
        {"level 1 checksum", one(checksum1), ArchiveStatus::badHeaderChecksum, ArchiveStatus::end,
         "header cannot be read: its checksum does not match"},
        {"level 1 header CRC", one(headerCrc1), ArchiveStatus::badHeaderCrc, ArchiveStatus::end,
         "header cannot be read: its CRC-16 does not match"},
        {"level 2 header CRC", one(headerCrc2), ArchiveStatus::badHeaderCrc, ArchiveStatus::end,
         "header cannot be read: its CRC-16 does not match"},
        {"data past the file's end", one(pastEnd), ArchiveStatus::dataPastEnd, ArchiveStatus::end,
         "header cannot be read: it claims more bytes than the file holds"},
        {"level 3", one(level3), ArchiveStatus::unsupportedLevel, ArchiveStatus::end,
         "header cannot be read: header level 3 is not read"},
        {"level 3 in the archive's last 22 bytes", lastLevel3, ArchiveStatus::unsupportedLevel, ArchiveStatus::end,
         "header cannot be read: header level 3 is not read"},
        {"level 3 in the archive's last 21 bytes", cutLevel3, ArchiveStatus::headerCutShort, ArchiveStatus::end,
         "header cannot be read: it is cut short by the end of the file"},
        {"cut in level 1 extended headers", cutLevel1, ArchiveStatus::headerCutShort, ArchiveStatus::end,
         "header cannot be read: it is cut short by the end of the file"},
        {"cut in a level 2 header", cutLevel2, ArchiveStatus::headerCutShort, ArchiveStatus::end,
         "header cannot be read: it is cut short by the end of the file"},
        {"cut before the level", cutFixed, ArchiveStatus::headerCutShort, ArchiveStatus::end,
         "header cannot be read: it is cut short by the end of the file"},
        {"extended header of 2 bytes", zeroExtended, ArchiveStatus::badHeader, ArchiveStatus::end,
         "header cannot be read: its sizes or extended headers are damaged"},
        {"name's extended header of 2 bytes", zeroName, ArchiveStatus::badHeader, ArchiveStatus::end,
         "header cannot be read: its sizes or extended headers are damaged"},
        {"level 1 size short of its extended headers", badLevel1Size, ArchiveStatus::badHeader, ArchiveStatus::end,
         "header cannot be read: its sizes or extended headers are damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstMember result{};
        // Whatever the header holds, the reader gives a status, never an
        // exception.
        EXPECT_NO_THROW(result = first(c.bytes));
        EXPECT_EQ(result.header, c.header);
        EXPECT_EQ(result.read, c.read);
        const ArchiveStatus shown = c.header != ArchiveStatus::ok ? c.header : c.read;
        EXPECT_EQ(lzhStatusText(shown, result.member.method, result.member.level), c.text);
        EXPECT_TRUE(out.empty());
        if (c.header != ArchiveStatus::ok) {
            EXPECT_EQ(archive.next(member), ArchiveStatus::end);
        }
    }
}

// The 64-bit sizes of the extended header 0x42 stand for the 32-bit fields.
TEST_F(LzhArchiveTest, SizesOfTheExtendedHeaderAreTaken)
{
    const Bytes data = textBytes("sized");
    LzhEntryPlan plan = lzhMember("s.d88", data, 2);
    plan.compressedSize = 0;
    plan.originalSize = 0;
    plan.compressedSize64 = data.size();
    plan.originalSize64 = data.size();
    const FirstMember result = first(LzhBuilder().member(plan).member(lzhMember("t.d88", data)).build());
    ASSERT_EQ(result.header, ArchiveStatus::ok);
    EXPECT_EQ(result.read, ArchiveStatus::ok);
    EXPECT_EQ(out, data);
    ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
    EXPECT_EQ(member.rawName, "t.d88");
}

// A damaged header ends the archive after the members before it.
TEST_F(LzhArchiveTest, MembersBeforeADamagedHeaderRead)
{
    LzhEntryPlan damaged = lzhMember("b.d88", textBytes("b"), 0);
    damaged.checksum = 1;
    openArchive(LzhBuilder().member(lzhMember("a.d88", textBytes("a"))).member(damaged).member(lzhMember("c.d88", {})).build());
    ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
    EXPECT_EQ(archive.read(member, out), ArchiveStatus::ok);
    EXPECT_EQ(archive.next(member), ArchiveStatus::badHeaderChecksum);
    EXPECT_EQ(archive.next(member), ArchiveStatus::end);
}

TEST_F(LzhArchiveTest, StartsAsLzhWhenTheFirstHeaderChecks)
{
    LzhEntryPlan noCrc = lzhMember("a.d88", textBytes("a"), 2);
    noCrc.withHeaderCrc = false;
    LzhEntryPlan checksum = lzhMember("a.d88", textBytes("a"), 0);
    checksum.checksum = 7;
    LzhEntryPlan headerCrc = lzhMember("a.d88", textBytes("a"), 2);
    headerCrc.headerCrc = 7;
    LzhEntryPlan lz4 = lzhMember("a.d88", textBytes("a"), 1);
    lz4.method = "-lz4-";
    LzhEntryPlan other = lzhMember("a.d88", textBytes("a"), 1);
    other.method = "-pm0-";
    LzhEntryPlan badFifth = lzhMember("a.d88", textBytes("a"), 0);
    badFifth.method = "-lh0x";
    struct Case {
        const char* name;
        Bytes bytes;
        bool expected;
    };
    const Case cases[] = {
        {"level 0", LzhBuilder().member(lzhMember("a.d88", textBytes("a"), 0)).build(), true},
        {"level 1", LzhBuilder().member(lzhMember("a.d88", textBytes("a"), 1)).build(), true},
        {"level 2", LzhBuilder().member(lzhMember("a.d88", textBytes("a"), 2)).build(), true},
        {"-lz4-", LzhBuilder().member(lz4).build(), true},
        {"a method of another archiver", LzhBuilder().member(other).build(), false},
        {"a method whose fifth byte is not '-'", LzhBuilder().member(badFifth).build(), false},
        {"level 0 checksum wrong", LzhBuilder().member(checksum).build(), false},
        {"level 2 header CRC wrong", LzhBuilder().member(headerCrc).build(), false},
        {"level 2 without a header CRC", LzhBuilder().member(noCrc).build(), false},
        {"a D88 image", DiskBuilder().name("-lh5-").bootSector(0x7F).build(), false},
        {"too short", {0x16, 0x00, '-', 'l', 'h', '0', '-'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource source(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
        EXPECT_EQ(startsAsLzh(source), c.expected);
    }
}

// ---- The decoder -----------------------------------------------------------

// One block of -lh5- (distance tables of 14 symbols in 4 bits) whose three
// tables each hold one symbol, taking no bits: count codes of that symbol.
void singleSymbolBlock(BitWriter& bits, std::uint32_t count, std::uint32_t code, std::uint32_t distanceBits,
                       std::uint32_t distanceLow = 0, int lowBits = 0)
{
    // A block is this count of codes in 16 bits, then its three tables, then the codes. A table
    // starting with a count of 0 is followed by its single symbol, which then costs no bits.
    bits.put(count, 16);
    bits.put(0, 5).put(0, 5);         // the code lengths' table: one symbol, 0
    bits.put(0, 9).put(code, 9);      // the codes' table: one symbol
    bits.put(0, 4).put(distanceBits, 4);  // the distances' table: one symbol
    // The codes themselves take no bits, so only the low bits of each distance are written. With
    // lowBits 0 the block is 16 + 10 + 18 + 8 = 52 bits long, however many codes it counts.
    for (std::uint32_t n = 0; n < count && lowBits > 0; ++n) {
        bits.put(distanceLow, lowBits);
    }
}

struct Decoded {
    LzhDecoder::Outcome outcome;
    Bytes bytes;
};

// Decodes the whole stream from its start, with size as the length the output must reach. The
// bytes are returned with a failure too, so tests can see how far the decoder came. The default of
// 13 window bits is that of -lh5-.
Decoded decode(const Bytes& stream, std::size_t size, int windowBits = 13)
{
    MemorySource source(stream.data(), static_cast<std::int64_t>(stream.size()));
    LzhDecoder decoder;
    Decoded result{LzhDecoder::Outcome::ok, {}};
    result.outcome = decoder.decode(source, 0, stream.size(), windowBits, size, result.bytes);
    return result;
}

TEST(LzhDecoder, DecodesBlocksOfLiteralsAndMatchesToTheirSize)
{
    BitWriter literals;
    singleSymbolBlock(literals, 5, 'A', 0);
    BitWriter matches;
    singleSymbolBlock(matches, 1, 'A', 0);
    singleSymbolBlock(matches, 2, 256 + 1, 0);  // length 4 from 1 back: overlapping copies
    singleSymbolBlock(matches, 1, 'B', 0);
    singleSymbolBlock(matches, 1, 256, 2, 1, 1);  // length 3 from 4 back (distance code 2, low bit 1: 3)
    BitWriter period;
    singleSymbolBlock(period, 1, 'A', 0);
    singleSymbolBlock(period, 1, 'B', 0);
    singleSymbolBlock(period, 1, 256 + 4, 1);  // length 7 from 2 back: the pair repeated over itself
    BitWriter oneLiteral;
    singleSymbolBlock(oneLiteral, 1, 'A', 0);
    // A block's last byte holds the last bits of its distances' table.
    const auto cutByItsLastByte = [](const BitWriter& bits) {
        Bytes bytes = bits.bytes();
        bytes.pop_back();
        return bytes;
    };
    // Past the first growth of the output and the second.
    BitWriter large;
    singleSymbolBlock(large, 65535, 'A', 0);
    singleSymbolBlock(large, 100000 - 65535, 'A', 0);
    struct Case {
        const char* name;
        Bytes stream;
        std::size_t size;
        LzhDecoder::Outcome outcome;
        std::string bytes;
    };
    const Case cases[] = {
        {"literals to the size", literals.bytes(), 5, LzhDecoder::Outcome::ok, "AAAAA"},
        {"a code past the size", literals.bytes(), 4, LzhDecoder::Outcome::decodesLonger, "AAAA"},
        {"size past the codes", literals.bytes(), 6, LzhDecoder::Outcome::endsEarly, "AAAAA"},
        {"matches", matches.bytes(), 13, LzhDecoder::Outcome::ok, "AAAAAAAAABAAA"},
        {"a match past the size", matches.bytes(), 8, LzhDecoder::Outcome::decodesLonger, "AAAAA"},
        {"a match longer than its distance", period.bytes(), 9, LzhDecoder::Outcome::ok, "ABABABABA"},
        {"nothing to decode", {}, 0, LzhDecoder::Outcome::ok, ""},
        {"no bytes for the size", {}, 1, LzhDecoder::Outcome::endsEarly, ""},
        // The first code after the bits ran out is not decoded; the last
        // code of the size is, and the bits' end is found after it.
        {"codes of a stream cut by its last byte", cutByItsLastByte(literals), 5, LzhDecoder::Outcome::endsEarly,
         "A"},
        {"the one code of a stream cut by its last byte", cutByItsLastByte(oneLiteral), 1,
         LzhDecoder::Outcome::endsEarly, "A"},
        {"100,000 literals", large.bytes(), 100000, LzhDecoder::Outcome::ok, std::string(100000, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded result = decode(c.stream, c.size);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.bytes, textBytes(c.bytes));
        // The output grows as bytes arrive, never past the size.
        EXPECT_LE(result.bytes.capacity(), c.size);
    }
}

// The code lengths' table of all 19 symbols, each of 5 bits, so that the
// codes' table's lengths that follow are each their symbol in 5 bits.
void fiveBitLengthsTable(BitWriter& bits)
{
    bits.put(19, 5);
    bits.put(5, 3).put(5, 3).put(5, 3).put(0, 2);  // the zero run after the third
    for (int symbol = 3; symbol < 19; ++symbol) {
        bits.put(5, 3);
    }
}

// A distance reaches back at most to the first byte and the window's start;
// a table that no encoder writes is damage.
TEST(LzhDecoder, RefusesDistancesAndTablesOutOfBounds)
{
    const auto block = [](std::uint32_t count, std::uint32_t code, std::uint32_t distanceBits, std::uint32_t low,
                          int lowBits) {
        BitWriter bits;
        singleSymbolBlock(bits, 8, 'x', 0);
        singleSymbolBlock(bits, count, code, distanceBits, low, lowBits);
        return bits.bytes();
    };
    // After 8 bytes, distance code 3 with low bits 3 is distance 7, 8 back:
    // the first byte; code 4 with low bits 0 is distance 8, one before it.
    const Bytes firstByte = block(1, 256, 3, 3, 2);
    BitWriter beforeFirst;
    singleSymbolBlock(beforeFirst, 1, 256, 0);
    BitWriter emptyBlock;
    emptyBlock.put(0, 16).put(0, 16).put(0, 16);
    BitWriter distanceSymbol;  // -lh5- has 14 distance codes, 0 to 13
    singleSymbolBlock(distanceSymbol, 1, 'x', 14);
    BitWriter codeSymbol;  // 510 codes, 0 to 509
    singleSymbolBlock(codeSymbol, 1, 510, 0);
    BitWriter overfull;  // three codes of length 1
    overfull.put(1, 16).put(3, 5).put(1, 3).put(1, 3).put(1, 3).put(0, 2);
    BitWriter longLength;  // a code length of 17 in unary
    longLength.put(1, 16).put(1, 5).put(7, 3).put(0x3FF, 10).put(0, 1);
    // After a damaged codes' table, what would decode as a byte were the
    // table taken: the one distance code 0, then the bit 0, its first code.
    const auto byteAfter = [](BitWriter& bits) { bits.put(0, 4).put(0, 4).put(0, 1); };
    BitWriter overfullCodes;  // three codes of length 1: the lengths' one symbol 3 takes no bits
    overfullCodes.put(1, 16).put(0, 5).put(3, 5).put(3, 9);
    byteAfter(overfullCodes);
    // Codes of lengths 1 to 15, then of 16 two (the code full) or three.
    const auto lengthsTo16 = [&](int longest) {
        BitWriter bits;
        bits.put(1, 16);
        fiveBitLengthsTable(bits);
        bits.put(static_cast<std::uint32_t>(15 + longest), 9);
        for (std::uint32_t length = 1; length <= 15; ++length) {
            bits.put(length + 2, 5);
        }
        for (int n = 0; n < longest; ++n) {
            bits.put(16 + 2, 5);
        }
        byteAfter(bits);
        return bits.bytes();
    };
    BitWriter overfullDistances;  // three distance codes of length 1
    overfullDistances.put(1, 16).put(0, 5).put(0, 5).put(0, 9).put('x', 9).put(3, 4).put(1, 3).put(1, 3).put(1, 3);
    // 66 codes' lengths: 1 for the first, then a run of zeros (symbol 2, 20
    // and 9 bits) to the count or one past it.
    const auto zeroRun = [&](std::uint32_t zeros) {
        BitWriter bits;
        bits.put(1, 16);
        fiveBitLengthsTable(bits);
        bits.put(66, 9).put(1 + 2, 5).put(2, 5).put(zeros - 20, 9);
        byteAfter(bits);
        return bits.bytes();
    };
    struct Case {
        const char* name;
        Bytes stream;
        std::size_t size;
        LzhDecoder::Outcome outcome;
    };
    const Case cases[] = {
        {"back to the first byte", firstByte, 11, LzhDecoder::Outcome::ok},
        {"one before the first byte", block(1, 256, 4, 0, 3), 11, LzhDecoder::Outcome::badData},
        {"a match before any byte", beforeFirst.bytes(), 3, LzhDecoder::Outcome::badData},
        {"a block of no codes", emptyBlock.bytes(), 1, LzhDecoder::Outcome::badData},
        {"distance code past the window's", distanceSymbol.bytes(), 1, LzhDecoder::Outcome::badData},
        {"code past the last", codeSymbol.bytes(), 1, LzhDecoder::Outcome::badData},
        {"lengths of more codes than there are", overfull.bytes(), 1, LzhDecoder::Outcome::badData},
        {"code length over 16", longLength.bytes(), 1, LzhDecoder::Outcome::badData},
        {"codes' lengths of more codes than there are", overfullCodes.bytes(), 1, LzhDecoder::Outcome::badData},
        {"codes' lengths that fill the code at 16", lengthsTo16(2), 1, LzhDecoder::Outcome::ok},
        {"codes' lengths past full only at 16", lengthsTo16(3), 1, LzhDecoder::Outcome::badData},
        {"distances' lengths of more codes than there are", overfullDistances.bytes(), 1,
         LzhDecoder::Outcome::badData},
        {"a zero run to the codes' count", zeroRun(65), 1, LzhDecoder::Outcome::ok},
        {"a zero run one past the codes' count", zeroRun(66), 1, LzhDecoder::Outcome::badData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.stream, c.size).outcome, c.outcome);
    }
}

// The window's last byte, 2^13 back for -lh5- (distance code 13 with its 12
// low bits all set), and 2^16 for -lh7-, whose 17 distance codes take 5 bits.
TEST(LzhDecoder, ReachesBackToTheWindowStart)
{
    for (const int windowBits : {13, 15, 16}) {
        SCOPED_TRACE("window bits " + std::to_string(windowBits));
        const std::uint32_t window = 1U << windowBits;
        BitWriter bits;
        const int countBits = windowBits == 13 ? 4 : 5;
        const auto block = [&](std::uint32_t count, std::uint32_t code, std::uint32_t distanceBits, int lowBits) {
            bits.put(count, 16).put(0, 5).put(0, 5).put(0, 9).put(code, 9).put(0, countBits).put(distanceBits, countBits);
            for (std::uint32_t n = 0; n < count && lowBits > 0; ++n) {
                bits.put((1U << lowBits) - 1U, lowBits);
            }
        };
        block(1, 'a', 0, 0);
        block(window - 1, 'b', 0, 0);
        block(1, 256, static_cast<std::uint32_t>(windowBits), windowBits - 1);
        const Decoded result = decode(bits.bytes(), window + 3, windowBits);
        ASSERT_EQ(result.outcome, LzhDecoder::Outcome::ok);
        ASSERT_EQ(result.bytes.size(), window + 3);
        EXPECT_EQ(result.bytes[window], 'a');
        EXPECT_EQ(result.bytes[window + 1], 'b');
    }
}

// ---- Archives of a real writer ---------------------------------------------

std::filesystem::path writerArchives()
{
    const char* folder = std::getenv("D88LZH_WRITER_ARCHIVES");
    // An unset variable gives an empty path, on which the tests skip themselves. The value is read
    // as UTF-8 on each platform, not in the code page of Windows.
    return folder == nullptr ? std::filesystem::path() : std::filesystem::u8path(folder);
}

// Bytes in memory that count the reads asked of them.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const Bytes& bytes) : memory(bytes.data(), static_cast<std::int64_t>(bytes.size())) {}
    std::int64_t size() const override { return memory.size(); }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override
    {
        ++reads;
        return memory.readAt(position, destination, count);
    }

    MemorySource memory;
    std::int64_t reads = 0;
};

// A header, its extended headers with it, is fetched in one read at most,
// whatever its level: the walk of an archive's headers costs no more reads
// than it has members.
TEST(LzhArchiveReads, AHeaderIsFetchedInOneReadAtMost)
{
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        LzhBuilder builder;
        constexpr int members = 100001;
        for (int n = 0; n < members; ++n) {
            LzhEntryPlan plan = lzhMember("m" + std::to_string(n) + ".d88", Bytes(static_cast<std::size_t>(n % 3), 'x'), level);
            plan.folder = level == 0 ? "" : "disks";
            builder.member(plan);
        }
        const Bytes bytes = builder.build();
        CountingSource source(bytes);
        LzhArchive archive;
        archive.open(source);
        LzhMember member;
        int headers = 0;
        while (archive.next(member) == ArchiveStatus::ok) {
            ++headers;
        }
        EXPECT_EQ(headers, members);
        EXPECT_LE(source.reads, members + 1);
    }
}

// Level 1 extended headers are as long as their size fields say, together
// past 64 KiB, as writers make them.
TEST(LzhArchiveReads, ReadsLevel1ExtendedHeadersPast64KiB)
{
    LzhEntryPlan plan = lzhMember("game.d88", textBytes("a disk"), 1);
    Bytes unknown(40000, 'u');
    unknown[0] = 0x7F;
    plan.moreExtended = {unknown, unknown};
    plan.folder = std::string(40000, 'f');
    const Bytes bytes = LzhBuilder().member(plan).member(lzhMember("b.d88", textBytes("b"), 1)).build();
    MemorySource source(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    LzhArchive archive;
    archive.open(source);
    LzhMember member;
    ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
    EXPECT_EQ(member.rawName, plan.folder + "/game.d88");
    std::vector<std::uint8_t> out;
    EXPECT_EQ(archive.read(member, out), ArchiveStatus::ok);
    EXPECT_EQ(out, textBytes("a disk"));
    ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
    EXPECT_EQ(member.rawName, "b.d88");
    EXPECT_EQ(archive.next(member), ArchiveStatus::end);
}

// A member's start is read without the rest: copied, or decoded no further
// than needed, and the member still reads whole after.
TEST(LzhArchiveStart, ReadsTheStartOfAMemberAndLeavesItToReadWhole)
{
    BitWriter letters;
    singleSymbolBlock(letters, 3, 'A', 0);
    singleSymbolBlock(letters, 60000, 'B', 0);
    LzhEntryPlan packed = lzhMember("b.d88", Bytes{'A', 'A', 'A'}, 1);
    packed.data.insert(packed.data.end(), 60000, 'B');
    packed.method = "-lh5-";
    packed.payload = letters.bytes();
    LzhEntryPlan folder = lzhMember("disks", {}, 2);
    folder.method = "-lhd-";
    const Bytes archiveBytes =
        LzhBuilder().member(lzhMember("a", Bytes{'s', 't', 'o', 'r', 'e', 'd'})).member(packed).member(folder).build();
    MemorySource source(archiveBytes.data(), static_cast<std::int64_t>(archiveBytes.size()));
    LzhArchive archive;
    archive.open(source);
    LzhMember stored;
    LzhMember decoded;
    LzhMember folderMember;
    ASSERT_EQ(archive.next(stored), ArchiveStatus::ok);
    ASSERT_EQ(archive.next(decoded), ArchiveStatus::ok);
    ASSERT_EQ(archive.next(folderMember), ArchiveStatus::ok);
    struct Case {
        const char* name;
        const LzhMember& member;
        std::size_t count;
        ArchiveStatus status;
        std::string start;
    };
    const Case cases[] = {
        {"stored", stored, 4, ArchiveStatus::ok, "stor"},
        {"stored, all of it", stored, 6, ArchiveStatus::ok, "stored"},
        {"stored, past its size", stored, 7, ArchiveStatus::endsEarly, ""},
        {"decoded, into the second block", decoded, 5, ArchiveStatus::ok, "AAABB"},
        {"a folder", folderMember, 1, ArchiveStatus::folder, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> start(c.count);
        ASSERT_EQ(archive.readStart(c.member, start.data(), start.size()), c.status);
        if (c.status == ArchiveStatus::ok) {
            EXPECT_EQ(start, textBytes(c.start));
        }
    }
    std::vector<std::uint8_t> out;
    EXPECT_EQ(archive.read(decoded, out), ArchiveStatus::ok);
    EXPECT_EQ(out, packed.data);
}

// A read that the system refuses is a status of its own, with the system's
// reason, wherever it falls: never the archive's end, a header cut short or
// data that end early.
TEST(LzhArchiveRefusals, ARefusedReadIsSaidWithTheSystemsReasonWhereverItFalls)
{
    BitWriter letters;
    singleSymbolBlock(letters, 60000, 'A', 0);
    singleSymbolBlock(letters, 40000, 'B', 0);
    LzhEntryPlan packed = lzhMember("b.d88", Bytes(60000, 'A'), 1);
    packed.data.insert(packed.data.end(), 40000, 'B');
    packed.method = "-lh5-";
    packed.payload = letters.bytes();
    const Bytes archiveBytes = LzhBuilder()
                                   .member(lzhMember("a.d88", Bytes(3000, 'a'), 2))
                                   .member(packed)
                                   .member(lzhMember("c.d88", Bytes(10, 'c'), 0))
                                   .build();
    // Where each member's header and data start, read without a fault.
    MemorySource whole(archiveBytes.data(), static_cast<std::int64_t>(archiveBytes.size()));
    LzhArchive plain;
    plain.open(whole);
    std::vector<LzhMember> members(3);
    for (LzhMember& member : members) {
        ASSERT_EQ(plain.next(member), ArchiveStatus::ok);
    }
    const auto at = [&](std::uint64_t position) { return static_cast<std::int64_t>(position); };
    struct Case {
        const char* name;
        std::int64_t failFrom;
        std::size_t member;  // the member whose header or data the failing byte is in
        bool inHeader;
    };
    const Case cases[] = {
        {"the first header's size", 0, 0, true},
        {"a level 2 header", 10, 0, true},
        {"inside a stored member's data", at(members[0].dataStart + 1000), 0, false},
        {"a level 1 header", at(members[1].headerStart + 21), 1, true},
        {"a level 1 header's extended headers", at(members[1].dataStart - 3), 1, true},
        {"inside a member's compressed data", at(members[1].dataStart + 5), 1, false},
        {"a level 0 header", at(members[2].headerStart + 3), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One bad byte: reads before and after it succeed.
        FailingSource source(archiveBytes, c.failFrom, c.failFrom + 1);
        LzhArchive archive;
        archive.open(source);
        LzhMember member;
        for (std::size_t i = 0; i < c.member; ++i) {
            ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
        }
        std::vector<std::uint8_t> out{1, 2, 3};
        if (c.inHeader) {
            EXPECT_EQ(archive.next(member), ArchiveStatus::readRefused);
            // No member follows a header that did not read.
            EXPECT_EQ(archive.next(member), ArchiveStatus::end);
        } else {
            ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
            EXPECT_EQ(archive.read(member, out), ArchiveStatus::readRefused);
            EXPECT_TRUE(out.empty());
        }
        EXPECT_EQ(archive.readError(), EIO);
        EXPECT_EQ(lzhStatusText(ArchiveStatus::readRefused, member.method, member.level, archive.readError()),
                  "input/output error");
    }
}

TEST(LzhWriters, ArchivesOfJlhaReadInEveryLevelAndMethod)
{
    const std::filesystem::path dir = writerArchives();
    if (dir.empty()) {
        GTEST_SKIP() << "no archives of real writers: ctest makes them (D88LZH_WRITER_ARCHIVES)";
    }
    if (std::filesystem::exists(dir / "jlha-missing")) {
        GTEST_SKIP() << "Debian's jlha was not found when the archives were made (apt-get install jlha-utils)";
    }
    const char* const names[] = {"image.d88", "empty.d88", "noise.txt", "letters.txt", "far.txt"};
    for (const int level : {0, 1, 2}) {
        for (const std::string method : {"o5", "o6", "o7", "z"}) {
            const std::string archiveName = "level" + std::to_string(level) + "-" + method + ".lzh";
            SCOPED_TRACE(archiveName);
            FileSource file;
            ASSERT_TRUE(file.open((dir / archiveName).string().c_str()));
            EXPECT_TRUE(startsAsLzh(file));
            LzhArchive archive;
            archive.open(file);
            LzhMember member;
            std::vector<std::uint8_t> out;
            std::size_t read = 0;
            bool packed = false;
            for (const char* name : names) {
                SCOPED_TRACE(name);
                ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
                EXPECT_EQ(member.rawName, name);
                EXPECT_EQ(member.level, level);
                packed = packed || member.method == "-lh" + method.substr(1) + "-";
                EXPECT_EQ(archive.read(member, out), ArchiveStatus::ok);
                EXPECT_EQ(out, fileBytes(dir / "in" / name));
                ++read;
            }
            EXPECT_EQ(archive.next(member), ArchiveStatus::end);
            EXPECT_EQ(read, std::size(names));
            EXPECT_TRUE(method == "z" || packed);
        }
    }
}

// A real member's compressed bytes cut short, or one byte of them changed,
// never read as the member.
TEST(LzhWriters, DamagedDataOfARealMemberIsReported)
{
    const std::filesystem::path dir = writerArchives();
    if (dir.empty() || std::filesystem::exists(dir / "jlha-missing")) {
        GTEST_SKIP() << "no archives of jlha (D88LZH_WRITER_ARCHIVES, apt-get install jlha-utils)";
    }
    for (const char* name : {"level2-o5.lzh", "level0-o6.lzh", "level1-o7.lzh"}) {
        SCOPED_TRACE(name);
        const Bytes whole = fileBytes(dir / name);
        MemorySource wholeSource(whole.data(), static_cast<std::int64_t>(whole.size()));
        LzhArchive archive;
        archive.open(wholeSource);
        LzhMember member;
        // The fourth member, letters.txt, with codes of every kind.
        for (int n = 0; n < 4; ++n) {
            ASSERT_EQ(archive.next(member), ArchiveStatus::ok);
        }
        ASSERT_EQ(member.rawName, "letters.txt");
        std::vector<std::uint8_t> out;
        for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{3}, member.compressedSize / 2,
                                       member.compressedSize - 2}) {
            SCOPED_TRACE("byte " + std::to_string(at));
            Bytes changed = whole;
            changed[member.dataStart + at] ^= 0x10;
            MemorySource source(changed.data(), static_cast<std::int64_t>(changed.size()));
            archive.open(source);
            LzhMember again;
            for (int n = 0; n < 4; ++n) {
                ASSERT_EQ(archive.next(again), ArchiveStatus::ok);
            }
            EXPECT_NE(archive.read(again, out), ArchiveStatus::ok);
            EXPECT_TRUE(out.empty());
        }
        // The data cut short: the member's header is whole, its data ends
        // at the file's end, so the compressed size is told a smaller one.
        LzhMember cut = member;
        cut.compressedSize = member.compressedSize / 2;
        archive.open(wholeSource);
        EXPECT_EQ(archive.read(cut, out), ArchiveStatus::endsEarly);
    }
}

}  // namespace
