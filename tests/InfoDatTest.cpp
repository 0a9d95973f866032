// The lists of known dumps that d88info reads (MAME software lists, Logiqx
// datafiles, ClrMamePro DATs), each written here as text, and the matching
// of an image's facts against them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "d88/MemorySource.h"
#include "info/dat/DatMatch.h"
#include "info/dat/DatReading.h"
#include "info/facts/FactsReader.h"
#include "tests/support/ImageBuilder.h"

namespace {

// Runs the list reader and the matcher on data built in memory or in a temporary folder, and
// compares what they give with tables of expected results. The reading tests pass text to
// readDatText, or paths to readDatSources, and check either the entries or the reason and place of
// a failure. The matching tests build a two-disk image, have FactsReader hash it, write lists from
// the same bytes and hand both to matchImage, so the expected hashes come from separate calls on
// the bytes. A last test queries a large DatList directly. Hashes are compared as lower-case
// hexadecimal text, which this helper and the next ones produce.
std::string hex(const std::uint8_t* bytes, std::size_t count) { return hexDigits(bytes, count); }

// Pads to eight lower-case digits, so 1 becomes "00000001" and a list's "1A2B3C4D", once parsed,
// compares equal to "1a2b3c4d" in a table.
std::string crcText(std::uint32_t crc)
{
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
    return text;
}

std::uint32_t crcOf(const Bytes& bytes)
{
    // zlib's call with Z_NULL returns the start value that the second call continues from. The
    // result has a type that may be wider than 32 bits, hence the cast.
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

std::string sha1Text(const Bytes& bytes) { return hexDigits(Sha1::of(bytes.data(), bytes.size())); }

// An entry as a table states it: the names, and the hashes as the list's
// text gives them ("" for none).
struct Expected {
    std::string name;
    std::string description;
    std::string cloneOf;
    std::string part;
    std::string partId;
    std::string file;
    // Decimal text rather than a number, so that "" can stand for an entry without a size, which 0
    // could not.
    std::string size;
    std::string crc32;
    std::string sha1;
    std::string md5;
};

// Compares every field with EXPECT, so one wrong entry reports all of its differences at once.
void expectEntry(const DatEntry& entry, const Expected& expected)
{
    EXPECT_EQ(entry.name, expected.name);
    EXPECT_EQ(entry.description, expected.description);
    EXPECT_EQ(entry.cloneOf, expected.cloneOf);
    EXPECT_EQ(entry.part, expected.part);
    EXPECT_EQ(entry.partId, expected.partId);
    EXPECT_EQ(entry.file, expected.file);
    // An absent optional is turned into "", the table's sign for none. The comparison therefore
    // fails both when a value is missing and when the reader supplies one that the list did not
    // state.
    EXPECT_EQ(entry.size ? std::to_string(*entry.size) : "", expected.size);
    EXPECT_EQ(entry.crc32 ? crcText(*entry.crc32) : "", expected.crc32);
    EXPECT_EQ(entry.sha1 ? hexDigits(*entry.sha1) : "", expected.sha1);
    EXPECT_EQ(entry.md5 ? hex(entry.md5->data(), entry.md5->size()) : "", expected.md5);
}

// The two SHA-1 texts have the full 40 digits but start at different points of the digit sequence,
// so entries whose hashes were swapped would be noticed.
const std::string shaA = "0123456789abcdef0123456789abcdef01234567";
const std::string shaB = "89abcdef0123456789abcdef0123456789abcdef";
const std::string md5A = "00112233445566778899aabbccddeeff";

struct FormatCase {
    const char* name;
    std::string text;
    // The name the list states for itself, or "fallback", the second argument of readDatText, when
    // it states none.
    std::string listName;
    DatFormat format;
    std::vector<Expected> entries;
};

// Each text goes through the same readDatText call, with no hint of its format, so the format
// checked below is the one found from the content.
TEST(DatReading, ReadsEachFormat)
{
    // Several fields stand after the rom they belong to. The part_id of flop2, the description of
    // "Other", and the description and cloneof of "Two Disks" all follow a rom, yet each is
    // expected in the entry. A reader that finished an entry as soon as it met the rom would lose
    // them. A rom with status nodump still makes an entry, with its size and no hashes, and a set
    // with two roms makes two entries that share the set's names.
    const FormatCase cases[] = {
        {"a MAME software list: a software of two parts, a clone, a disk without a dump",
         "<?xml version=\"1.0\"?>\n"
         "<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n"
         "<softwarelist name=\"pc8801_flop\" description=\"NEC PC-8801 disk images\">\n"
         "  <software name=\"game\">\n"
         "    <description>The Game &amp; More</description>\n"
         "    <year>1986</year>\n"
         "    <part name=\"flop1\" interface=\"floppy_5_25\">\n"
         "      <feature name=\"part_id\" value=\"Disk A\"/>\n"
         "      <dataarea name=\"flop\" size=\"348848\">\n"
         "        <rom name=\"game a.d88\" size=\"348848\" crc=\"1A2B3C4D\" sha1=\"" + shaA + "\"/>\n"
         "      </dataarea>\n"
         "    </part>\n"
         "    <part name=\"flop2\" interface=\"floppy_5_25\">\n"
         "      <dataarea name=\"flop\" size=\"1024\">\n"
         "        <rom name=\"game b.d88\" size=\"1024\" crc=\"00000001\" sha1=\"" + shaB + "\"/>\n"
         "      </dataarea>\n"
         "      <feature name=\"part_id\" value=\"Disk B\"/>\n"
         "    </part>\n"
         "  </software>\n"
         "  <software name=\"gamea\" cloneof=\"game\" supported=\"no\">\n"
         "    <description>The Game (alt)</description>\n"
         "    <part name=\"flop1\" interface=\"floppy_5_25\">\n"
         "      <dataarea name=\"flop\" size=\"1024\">\n"
         "        <rom name=\"gamea.d88\" size=\"1024\" status=\"nodump\"/>\n"
         "      </dataarea>\n"
         "    </part>\n"
         "  </software>\n"
         "</softwarelist>\n",
         "pc8801_flop",
         DatFormat::softwareList,
         {{"game", "The Game & More", "", "flop1", "Disk A", "game a.d88", "348848", "1a2b3c4d", shaA, ""},
          {"game", "The Game & More", "", "flop2", "Disk B", "game b.d88", "1024", "00000001", shaB, ""},
          {"gamea", "The Game (alt)", "game", "flop1", "", "gamea.d88", "1024", "", "", ""}}},
        {"a Logiqx datafile: a game and a machine, MD5 beside the others",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<datafile>\n"
         "  <header>\n"
         "    <name>NEC PC-8801 - Games</name>\n"
         "    <description>NEC PC-8801 - Games (TOSEC)</description>\n"
         "  </header>\n"
         "  <game name=\"Title (1985)(Maker)(Disk 1 of 2)\">\n"
         "    <description>Title (1985)(Maker)(Disk 1 of 2)</description>\n"
         "    <rom name=\"Title (Disk 1 of 2).d88\" size=\"348848\" crc=\"deadbeef\" md5=\"" + md5A +
             "\" sha1=\"" + shaA + "\"/>\n"
         "  </game>\n"
         "  <machine name=\"Other\" cloneof=\"Title (1985)(Maker)(Disk 1 of 2)\">\n"
         "    <rom name=\"Other.d88\" size=\"2\" crc=\"0badf00d\"/>\n"
         "    <description>Other one</description>\n"
         "  </machine>\n"
         "</datafile>\n",
         "NEC PC-8801 - Games",
         DatFormat::logiqx,
         {{"Title (1985)(Maker)(Disk 1 of 2)", "Title (1985)(Maker)(Disk 1 of 2)", "", "", "",
           "Title (Disk 1 of 2).d88", "348848", "deadbeef", shaA, md5A},
          {"Other", "Other one", "Title (1985)(Maker)(Disk 1 of 2)", "", "", "Other.d88", "2", "0badf00d", "", ""}}},
        {"a ClrMamePro DAT: quoted and bare tokens, fields in any order, a block passed over",
         "clrmamepro (\n"
         "\tname \"NEC PC-8801 (cmpro)\"\n"
         "\tdescription \"NEC PC-8801\"\n"
         "\tversion 20240101\n"
         ")\n"
         "\n"
         "emulator ( name x data ( nested y ) )\n"
         "game (\n"
         "\tname \"Two Disks\"\n"
         "\trom ( name \"Two Disks (Disk 1).d88\" size 348848 crc 1A2B3C4D md5 " + md5A + " sha1 " + shaA +
             " flags verified )\n"
         "\trom ( name Two.d88 size 1024 crc 00000001 )\n"
         "\tdescription \"Two Disks (set)\"\n"
         "\tcloneof Original\n"
         ")\n"
         "machine ( name Lone rom ( name lone.d88 sha1 " + shaB + " ) )\n",
         "NEC PC-8801 (cmpro)",
         DatFormat::clrMamePro,
         {{"Two Disks", "Two Disks (set)", "Original", "", "", "Two Disks (Disk 1).d88", "348848", "1a2b3c4d", shaA,
           md5A},
          {"Two Disks", "Two Disks (set)", "Original", "", "", "Two.d88", "1024", "00000001", "", ""},
          {"Lone", "", "", "", "", "lone.d88", "", "", shaB, ""}}},
        {"a Logiqx datafile without a header: named by its file", "<datafile/>", "fallback", DatFormat::logiqx, {}},
        {"a ClrMamePro DAT without a header, after a byte order mark",
         "\xEF\xBB\xBF\n  game ( name g rom ( name g.d88 size 1 crc 00000002 ) )", "fallback", DatFormat::clrMamePro,
         {{"g", "", "", "", "", "g.d88", "1", "00000002", "", ""}}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DatRead read = readDatText(c.text, "fallback");
        // Must be an ASSERT, as the lines below dereference the list. The streamed reason and
        // place say why a text was refused.
        ASSERT_TRUE(read.list) << read.reason << " at " << read.line << ":" << read.column;
        EXPECT_EQ(read.list->name(), c.listName);
        EXPECT_EQ(read.list->format(), c.format);
        // Stops before the loop could index past the end of a list that came out too short.
        ASSERT_EQ(read.list->entries().size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            SCOPED_TRACE(i);
            expectEntry(read.list->entries()[i], c.entries[i]);
        }
    }
}

struct ProblemCase {
    const char* name;
    std::string text;
    // Lines and columns count from 1; 0 for both means that the problem has no place in the text,
    // as with an empty file.
    std::int64_t line;
    std::int64_t column;
    std::string reason;
};

TEST(DatReading, TellsWhereAListCannotBeRead)
{
    const ProblemCase cases[] = {
        {"an empty file", " \n\t\n", 0, 0, "it holds no list: it is empty"},
        {"neither XML nor ClrMamePro", "\n\n  hello world\n", 3, 3, "neither XML nor ClrMamePro's text"},
        {"XML whose tags do not nest", "<datafile>\n  <game name=\"a\">\n  </datafile>\n", 3, 5,
         "not well-formed XML: mismatched tag"},
        {"XML cut off", "<softwarelist name=\"x\">\n  <software name=\"a\">\n", 3, 1,
         "not well-formed XML: no element found"},
        {"an unknown root element", "<?xml version=\"1.0\"?>\n<mame build=\"0.1\">\n</mame>\n", 2, 1,
         "the root element <mame> is neither <softwarelist> nor <datafile>"},
        {"a CRC-32 that is no hexadecimal number",
         "<datafile>\n<game name=\"a\">\n<rom name=\"a.d88\" size=\"1\" crc=\"12345g78\"/>\n</game>\n</datafile>\n", 3, 1,
         "the crc '12345g78' of 'a.d88' is not 8 hexadecimal digits"},
        {"a SHA-1 one digit short",
         "<softwarelist name=\"l\"><software name=\"s\"><part name=\"flop1\"><dataarea name=\"flop\">\n"
         "  <rom name=\"s.d88\" sha1=\"" + shaA.substr(1) + "\"/>\n",
         2, 3, "the sha1 '" + shaA.substr(1) + "' of 's.d88' is not 40 hexadecimal digits"},
        {"a size that is no number", "game (\n  name g\n  rom ( name g.d88 size 12k crc 00000000 )\n)\n", 3, 25,
         "the size '12k' of 'g.d88' is not decimal digits"},
        {"a ClrMamePro block never closed", "clrmamepro ( name x )\ngame (\n  name g\n", 4, 1,
         "the block 'game' of line 2 is not closed"},
        {"a closing parenthesis with no block", "clrmamepro ( name x )\n)\n", 2, 1,
         "a block's name was expected, not ')'"},
        {"a block's name without its parenthesis", "game ( name g )\ngame name h\n", 2, 6,
         "'(' was expected after 'game', not 'name'"},
        {"a quoted text not closed on its line", "game (\n  name \"open\n)\n", 2, 8,
         "a quoted text is not closed on its line"},
        {"a field without a value", "game ( name g rom ( name ) )\n", 1, 26, "the field 'name' has no value"},
        {"a quoted text where a field's name goes", "game ( \"g\" x )\n", 1, 8,
         "a field's name was expected, not \"g\""},
    };
    for (const ProblemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DatRead read = readDatText(c.text, "fallback");
        // A failed read gives no list at all, even where valid blocks came before the problem, so
        // a caller cannot use half a list by mistake.
        EXPECT_FALSE(read.list);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.line, c.line);
        EXPECT_EQ(read.column, c.column);
    }
}

TEST(DatReading, NamesTheFileOfEachList)
{
    TempDir dir;
    const std::string folder = (dir.path() / "lists").string();
    // A folder whose name ends like a list's: it has to be passed over for being a folder, since
    // its extension alone would let it in. The call also creates "lists", which the writes below
    // need.
    std::filesystem::create_directories(dir.path() / "lists" / "sub.dat");
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        writeFile(path, Bytes(text.begin(), text.end()));
    };
    // Written before a.dat and with an upper-case extension, so the checks show that the results
    // do not follow the order of creation and that the extension's case does not matter.
    write(dir.path() / "lists" / "b.XML", "<datafile><header><name>B</name></header></datafile>");
    // Has no header, so its list takes the file's name without the extension, "a".
    write(dir.path() / "lists" / "a.dat", "game ( name g rom ( name g.d88 size 1 crc 00000002 ) )");
    // XML under a .dat name: the content decides how it is read, as the XML reason expected below
    // shows. The game tag is still open when the root is closed.
    write(dir.path() / "lists" / "c.dat", "<datafile>\n<game>\n</datafile>");
    write(dir.path() / "lists" / "notes.txt", "not a list");
    write(dir.path() / "one.xml", "<softwarelist name=\"one\"/>");
    std::filesystem::create_directories(dir.path() / "empty");

    // The results keep the order of the arguments, with a folder replaced by its lists: one for
    // one.xml, three for the folder, one for the missing path and one for the empty folder, six in
    // all. A source that fails still takes its place with a reason, so nothing the user named
    // disappears silently.
    const std::vector<DatRead> reads = readDatSources({(dir.path() / "one.xml").string(), folder,
                                                       (dir.path() / "missing.dat").string(),
                                                       (dir.path() / "empty").string()});
    ASSERT_EQ(reads.size(), 6U);
    EXPECT_EQ(reads[0].path, (dir.path() / "one.xml").string());
    ASSERT_TRUE(reads[0].list);
    EXPECT_EQ(reads[0].list->name(), "one");
    // A folder's lists, in order of their names; the sub-folder and the
    // text file are passed over.
    EXPECT_EQ(reads[1].path, folder + "/a.dat");
    ASSERT_TRUE(reads[1].list);
    EXPECT_EQ(reads[1].list->name(), "a");
    EXPECT_EQ(reads[2].path, folder + "/b.XML");
    ASSERT_TRUE(reads[2].list);
    EXPECT_EQ(reads[2].list->name(), "B");
    EXPECT_EQ(reads[3].path, folder + "/c.dat");
    EXPECT_FALSE(reads[3].list);
    EXPECT_EQ(reads[3].line, 3);
    // Column 3 is just after the "</" of the closing tag that does not fit.
    EXPECT_EQ(reads[3].column, 3);
    EXPECT_EQ(reads[3].reason, "not well-formed XML: mismatched tag");
    EXPECT_EQ(reads[4].path, (dir.path() / "missing.dat").string());
    EXPECT_FALSE(reads[4].list);
    EXPECT_EQ(reads[4].line, 0);
    EXPECT_EQ(reads[4].reason, "no such file or folder");
    EXPECT_EQ(reads[5].path, (dir.path() / "empty").string());
    EXPECT_FALSE(reads[5].list);
    EXPECT_EQ(reads[5].reason, "the folder holds no .dat or .xml file");
}

// A set of two disks in one file, as a dumper saves it: its bytes, each
// disk's bytes, and the facts gathered with every hash.
struct TwoDiskSet {
    // Its write-protect byte is 0x00 and the second disk's is 0x10, so the two together try the
    // change of protection in both directions.
    Bytes first = diskA('A').name("GAME A").build();
    Bytes second = DiskBuilder().name("GAME B").writeProtect(0x10).bootSector(0x7F).build();
    // Has to stay declared after both disks: members are initialised in order of declaration, and
    // this one reads the other two.
    Bytes file = concat({first, second});
};

// Gathers the facts of an image held in memory. With otherProtection false, the hashes of each
// disk with its write-protect byte changed are not requested.
ImageFacts factsOf(const Bytes& image, bool otherProtection = true)
{
    FactsReader reader;
    // The source is built from a pointer and a size and ends with this function, so the image only
    // has to live through the call, which lets a test pass a temporary.
    MemorySource bytes(image.data(), static_cast<std::int64_t>(image.size()));
    FactsWanted wanted;
    wanted.fileHashes = true;
    wanted.otherProtectionHashes = otherProtection;
    ImagePlace place;
    place.path = "set.d88";
    return reader.read(bytes, place, wanted);
}

// Takes the disk by value, so the caller's bytes stay as they were and both forms can be hashed
// side by side.
Bytes withProtection(Bytes disk, std::uint8_t value)
{
    // The write-protect byte of the D88 header, right after the reserved bytes 0x11-0x19. The
    // index is not checked, so the disk must hold at least 27 bytes.
    disk[0x1A] = value;
    return disk;
}

TEST(DatFacts, HashEachDiskAndItsOtherProtection)
{
    const TwoDiskSet set;
    const ImageFacts facts = factsOf(set.file);
    ASSERT_EQ(facts.disks.size(), 2U);
    const Bytes* disks[] = {&set.first, &set.second};
    // Disk A is unprotected (0x00), disk B protected (0x10).
    const std::uint8_t other[] = {0x10, 0x00};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DiskFacts& disk = facts.disks[i];
        ASSERT_TRUE(disk.crc32);
        ASSERT_TRUE(disk.sha1);
        EXPECT_EQ(crcText(*disk.crc32), crcText(crcOf(*disks[i])));
        EXPECT_EQ(hexDigits(*disk.sha1), sha1Text(*disks[i]));
        // The expected hash is taken over a real copy of the whole disk with that one byte
        // changed. The reader's result has to equal it, however it was computed.
        const Bytes flipped = withProtection(*disks[i], other[i]);
        ASSERT_TRUE(disk.otherProtectionCrc32);
        ASSERT_TRUE(disk.otherProtectionSha1);
        EXPECT_EQ(crcText(*disk.otherProtectionCrc32), crcText(crcOf(flipped)));
        EXPECT_EQ(hexDigits(*disk.otherProtectionSha1), sha1Text(flipped));
    }

    // A disk that takes the whole file has the file's hashes, and its other
    // protection's all the same.
    const ImageFacts single = factsOf(set.second);
    ASSERT_EQ(single.disks.size(), 1U);
    // The three optionals are checked together because the lines below dereference each of them.
    ASSERT_TRUE(single.disks[0].crc32 && single.crc32 && single.disks[0].otherProtectionSha1);
    EXPECT_EQ(*single.disks[0].crc32, *single.crc32);
    EXPECT_EQ(hexDigits(*single.disks[0].otherProtectionSha1), sha1Text(withProtection(set.second, 0x00)));

    // Not asked for, or a write-protect byte that is neither 0x00 nor 0x10:
    // no other protection.
    EXPECT_FALSE(factsOf(set.file, false).disks[0].otherProtectionSha1);
    const ImageFacts odd = factsOf(withProtection(set.second, 0x05));
    ASSERT_EQ(odd.disks.size(), 1U);
    // An odd write-protect byte costs the disk only its other-protection hashes; its own are still
    // given.
    EXPECT_TRUE(odd.disks[0].sha1);
    EXPECT_FALSE(odd.disks[0].otherProtectionSha1);
    EXPECT_FALSE(odd.disks[0].otherProtectionCrc32);
}

// A software list's entry of the given bytes, as a software's part.
std::string romOf(const std::string& software, const std::string& part, const std::string& partId, const Bytes& bytes,
                  const std::string& sha1Override = "", const std::string& crcOverride = "")
{
    // An empty override means the true hash of the bytes. A case can so falsify one hash and leave
    // the size and the other hash right, which is what makes an entry disagree instead of simply
    // not being found.
    const std::string sha1 = sha1Override.empty() ? sha1Text(bytes) : sha1Override;
    const std::string crc = crcOverride.empty() ? crcText(crcOf(bytes)) : crcOverride;
    // The clone's parent and the " title" after the name are fixed here and expected word for word
    // by expectMatches, so the two have to be changed together.
    return "<software name=\"" + software + "\" cloneof=\"parent\"><description>" + software +
           " title</description><part name=\"" + part + "\"><feature name=\"part_id\" value=\"" + partId +
           "\"/><dataarea name=\"flop\"><rom name=\"" + software + ".d88\" size=\"" + std::to_string(bytes.size()) +
           "\" crc=\"" + crc + "\" sha1=\"" + sha1 + "\"/></dataarea></part></software>\n";
}

// Puts the software elements under a root named pc8801_flop, the list name that expectMatches
// looks for in each match.
DatList listOf(const std::string& software)
{
    DatRead read = readDatText("<softwarelist name=\"pc8801_flop\">\n" + software + "</softwarelist>\n", "x");
    // EXPECT and not ASSERT: GoogleTest's fatal checks return without a value and so cannot be
    // used in a function that returns one. After a failure an empty list is handed back in its
    // place.
    EXPECT_TRUE(read.list) << read.reason;
    return read.list ? *read.list : DatList();
}

// What a run of bytes is expected to match: each match as software, part,
// part_id and how; each disagreement as software and which hashes differ.
struct ExpectedMatch {
    std::string name;
    std::string part;
    std::string partId;
    // Either exact, for the bytes as they are, or writeProtect, for the bytes with the other
    // write-protect value.
    DatMatchHow how;
};
struct ExpectedDisagreement {
    std::string name;
    // In these three, true means that the entry's value differs from the one of the bytes, not
    // that it agrees.
    bool size;
    bool crc32;
    bool sha1;
};
struct ExpectedMatches {
    std::vector<ExpectedMatch> matches;
    std::vector<ExpectedDisagreement> disagreements;
};

void expectMatches(const DatMatches& got, const ExpectedMatches& expected)
{
    // A fatal failure leaves only this helper, so the caller goes on to check the other disks. The
    // order of the matches counts too, as they are compared by index.
    ASSERT_EQ(got.matches.size(), expected.matches.size());
    for (std::size_t i = 0; i < expected.matches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.matches[i].list, "pc8801_flop");
        EXPECT_EQ(got.matches[i].entry.name, expected.matches[i].name);
        EXPECT_EQ(got.matches[i].entry.description, expected.matches[i].name + " title");
        EXPECT_EQ(got.matches[i].entry.cloneOf, "parent");
        EXPECT_EQ(got.matches[i].entry.part, expected.matches[i].part);
        EXPECT_EQ(got.matches[i].entry.partId, expected.matches[i].partId);
        EXPECT_EQ(got.matches[i].how, expected.matches[i].how);
    }
    ASSERT_EQ(got.disagreements.size(), expected.disagreements.size());
    for (std::size_t i = 0; i < expected.disagreements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.disagreements[i].entry.name, expected.disagreements[i].name);
        EXPECT_EQ(got.disagreements[i].size, expected.disagreements[i].size);
        EXPECT_EQ(got.disagreements[i].crc32, expected.disagreements[i].crc32);
        EXPECT_EQ(got.disagreements[i].sha1, expected.disagreements[i].sha1);
    }
}

struct MatchCase {
    const char* name;
    // One or more results of romOf joined together; listOf adds the root element around them.
    std::string software;
    // Left as {} in the table, an expectation means neither a match nor a disagreement, which is
    // checked as strictly as a filled one.
    ExpectedMatches file;
    ExpectedMatches diskA;
    ExpectedMatches diskB;
};

// Runs one image against a different list per case and checks the file and both disks each time,
// so a match that turns up in the wrong place fails as well.
TEST(DatMatch, MatchesTheFileAndEachDisk)
{
    const TwoDiskSet set;
    // Forty digits, so the reader accepts it as a well-formed SHA-1 and the difference is left for
    // the matching to find.
    const std::string wrongSha1(40, '0');
    // The disks as another dump might hold them, with the protection reversed: disk B goes from
    // 0x10 to 0x00 and disk A from 0x00 to 0x10.
    const Bytes diskBOther = withProtection(set.second, 0x00);
    const Bytes diskAOther = withProtection(set.first, 0x10);
    // An entry is found by its SHA-1 or by its size and CRC-32, and has to agree in all of them to
    // match. "badsha" is found by size and CRC-32 and differs only in its SHA-1, giving {false,
    // false, true}; "badcrc" is found by its SHA-1 and differs only in its CRC-32, giving {false,
    // true, false}. The other protection counts only when nothing matches exactly: "flipped" alone
    // would be a writeProtect match for disk A, but "same" beside it hides it. "flipbad" agrees in
    // size and CRC-32 with the changed disk B only, and such a disagreement is not reported.
    const MatchCase cases[] = {
        {"a list that holds the whole set as one file", romOf("whole", "flop1", "", set.file),
         {{{"whole", "flop1", "", DatMatchHow::exact}}, {}}, {}, {}},
        {"a list that holds each disk alone: matched disk by disk",
         romOf("game", "flop1", "Disk A", set.first) + romOf("game", "flop2", "Disk B", set.second),
         {},
         {{{"game", "flop1", "Disk A", DatMatchHow::exact}}, {}},
         {{{"game", "flop2", "Disk B", DatMatchHow::exact}}, {}}},
        {"a disk dumped unprotected: a near match with the other protection",
         romOf("game", "flop1", "Disk A", set.first) + romOf("game", "flop2", "Disk B", diskBOther),
         {},
         {{{"game", "flop1", "Disk A", DatMatchHow::exact}}, {}},
         {{{"game", "flop2", "Disk B", DatMatchHow::writeProtect}}, {}}},
        {"a disk dumped protected", romOf("other", "flop1", "Disk A", diskAOther),
         {}, {{{"other", "flop1", "Disk A", DatMatchHow::writeProtect}}, {}}, {}},
        {"an exact match leaves the other protection unasked",
         romOf("same", "flop1", "Disk A", set.first) + romOf("flipped", "flop1", "Disk A", diskAOther),
         {}, {{{"same", "flop1", "Disk A", DatMatchHow::exact}}, {}}, {}},
        {"the size and CRC-32 agree, the SHA-1 not: no match",
         romOf("badsha", "flop2", "Disk B", set.second, wrongSha1),
         {}, {}, {{}, {{"badsha", false, false, true}}}},
        {"the SHA-1 agrees, the CRC-32 not: no match",
         romOf("badcrc", "flop2", "Disk B", set.second, "", "00000000"),
         {}, {}, {{}, {{"badcrc", false, true, false}}}},
        {"a disagreement beside a match", romOf("game", "flop2", "Disk B", set.second) +
                                              romOf("badsha", "flop2", "Disk B", set.second, wrongSha1),
         {}, {}, {{{"game", "flop2", "Disk B", DatMatchHow::exact}}, {{"badsha", false, false, true}}}},
        {"an entry that disagrees with the other protection is not told of",
         romOf("flipbad", "flop2", "Disk B", diskBOther, wrongSha1), {}, {}, {}},
        {"a list of other disks", romOf("unrelated", "flop1", "Disk A", diskA('Z').build()), {}, {}, {}},
    };
    // Gathered once, since the image is the same for all cases and only the list changes.
    const ImageFacts facts = factsOf(set.file);
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageMatches matches = matchImage(facts, {listOf(c.software)});
        ASSERT_EQ(matches.disks.size(), 2U);
        {
            // Each check has a block of its own so that its label ends with it and is not added to
            // the failures of the next one.
            SCOPED_TRACE("the file");
            expectMatches(matches.file, c.file);
        }
        {
            SCOPED_TRACE("disk A");
            expectMatches(matches.disks[0], c.diskA);
        }
        {
            SCOPED_TRACE("disk B");
            expectMatches(matches.disks[1], c.diskB);
        }
    }
}

TEST(DatMatch, MatchesNothingWithoutHashesAndLooksInEveryList)
{
    const TwoDiskSet set;
    // Both lists hold the same dump of disk A under different names. The search must not stop at
    // the first list that has it, and the matches follow the order of the lists.
    const std::vector<DatList> lists = {listOf(romOf("one", "flop1", "Disk A", set.first)),
                                        listOf(romOf("two", "flop1", "Disk A", set.first))};
    const ImageMatches both = matchImage(factsOf(set.file), lists);
    ASSERT_EQ(both.disks.size(), 2U);
    ASSERT_EQ(both.disks[0].matches.size(), 2U);
    EXPECT_EQ(both.disks[0].matches[0].entry.name, "one");
    EXPECT_EQ(both.disks[0].matches[1].entry.name, "two");

    FactsReader reader;
    MemorySource bytes(set.file.data(), static_cast<std::int64_t>(set.file.size()));
    // The default FactsWanted asks for no hashes. The lists do hold disk A, so an empty result can
    // only come from the hashes being absent; the disks themselves are still counted.
    const ImageFacts unhashed = reader.read(bytes, ImagePlace{}, FactsWanted{});
    const ImageMatches none = matchImage(unhashed, lists);
    ASSERT_EQ(none.disks.size(), 2U);
    EXPECT_TRUE(none.disks[0].matches.empty());
    EXPECT_TRUE(none.file.matches.empty());
}

// A list of thousands of entries is looked up by its indexes: every entry
// is found by its own SHA-1 and by its size and CRC-32, and by nothing else.
// Their hashes come in no order, as in a list sorted by name.
TEST(DatList, FindsEachEntryByItsKeys)
{
    std::vector<DatEntry> entries;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        DatEntry entry;
        entry.name = std::to_string(i);
        // Only seven sizes, 1000 to 1006, are shared by all entries, so a size alone never singles
        // one out.
        entry.size = 1000 + (i % 7);
        // Unsigned multiplication wraps modulo 2^32, and with an odd factor no two values of i
        // give the same result, which the checks for exactly one hit depend on. The order is
        // broken up: 1 gives 2654435761, but 2 wraps round to 1013904226.
        const std::uint32_t scrambled = i * 2654435761U;
        entry.crc32 = scrambled;
        Sha1::Digest sha1 = {};
        for (std::size_t b = 0; b < 4; ++b) {
            // Stores the number with its highest byte first, so for i = 1 the digest begins 9E 37
            // 79 B1. The other 16 bytes stay zero, and the first four alone keep the digests
            // distinct.
            sha1[b] = static_cast<std::uint8_t>(scrambled >> (24 - 8 * b));
        }
        entry.sha1 = sha1;
        entries.push_back(entry);
    }
    // One dump under a second name, at the end: both are found, in the
    // list's order.
    DatEntry again = entries[5];
    again.name = "again";
    entries.push_back(again);
    // The entries are copied in and not moved, because the loop below still reads its keys and
    // expected names from them.
    const DatList list("big", DatFormat::logiqx, entries);
    const std::vector<const DatEntry*> twice = list.withSha1(*again.sha1);
    ASSERT_EQ(twice.size(), 2U);
    EXPECT_EQ(twice[0]->name, "5");
    EXPECT_EQ(twice[1]->name, "again");
    // A step of 37 takes 82 samples from across the whole list, from 0 to 2997.
    for (std::uint32_t i = 0; i < 3000; i += 37) {
        if (i == 5) {
            continue;
        }
        SCOPED_TRACE(i);
        const std::vector<const DatEntry*> bySha1 = list.withSha1(*entries[i].sha1);
        ASSERT_EQ(bySha1.size(), 1U);
        EXPECT_EQ(bySha1[0]->name, entries[i].name);
        const std::vector<const DatEntry*> byCrc = list.withCrc32(*entries[i].size, *entries[i].crc32);
        ASSERT_EQ(byCrc.size(), 1U);
        EXPECT_EQ(byCrc[0]->name, entries[i].name);
        // The sizes asked for here run from 1007 to 1013, which no entry has. The CRC-32 is one
        // the list does hold, so a lookup that ignored the size would return an entry.
        EXPECT_TRUE(list.withCrc32(*entries[i].size + 7, *entries[i].crc32).empty());
    }
}

}  // namespace
