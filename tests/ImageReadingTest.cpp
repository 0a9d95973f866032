// d88info's reading of the files a walk hands on, in process: what a named
// file or an archive found is told to be, and which of an archive's members
// are read as images, with the lines each gives (tests/support/LinesOutput).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "d88/MemorySource.h"
#include "info/walk/ImageReading.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoFixtures.h"
#include "tests/support/LinesOutput.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

// What reading a file gave: its lines, and the images more than one found.
struct Read {
    std::vector<std::string> lines;
    std::int64_t found = 0;
};

// A file named path with these bytes, read as d88info reads a file named on
// its command line.
Read readNamed(const Bytes& bytes, const std::string& path)
{
    MemorySource source(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    LinesOutput output;
    ImageReading reading(output);
    reading.readNamed(source, path);
    return {output.lines, output.found};
}

// The members of one archive, built by the builder of its format.
struct Member {
    std::string name;
    Bytes data;
};
using ArchiveMaker = Bytes (*)(const std::vector<Member>& members);

Bytes zipOf(const std::vector<Member>& members)
{
    ZipBuilder builder;
    for (const Member& member : members) {
        builder.member(deflatedMember(member.name, member.data));
    }
    return builder.build();
}

Bytes lzhOf(const std::vector<Member>& members)
{
    LzhBuilder builder;
    for (const Member& member : members) {
        builder.member(lzhMember(member.name, member.data));
    }
    return builder.build();
}

struct Format {
    const char* name;
    const char* path;
    ArchiveMaker make;
};
const Format formats[] = {{"ZIP", "set.zip", zipOf}, {"LZH", "set.lzh", lzhOf}};

}  // namespace

// In every format, a member whose name has no ending is read as an image
// when it starts as one, and passed by when it does not.
TEST(ImageReading, MembersWithoutAnEndingAreTriedAsImagesInEveryFormat)
{
    const Bytes image = diskA().build();
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string path = format.path;
        const Read output = readNamed(
            format.make({{"GAME", image}, {"README", textBytes("not an image, and no ending")}, {"b.d88", image},
                         {"notes.txt", image}}),
            path);
        EXPECT_EQ(output.lines, (std::vector<std::string>{"image " + path + " (member GAME): 1 disk",
                                                          "image " + path + " (member b.d88): 1 disk"}));
        // Three were counted at first, the archive itself among them: the
        // one passed by is taken off again.
        EXPECT_EQ(output.found, 1);
    }
}

// A file named on the command line is told once: what stands at its start
// first, then its name's ending, then an archive after a prefix; one that
// its name or its bytes call an archive is that archive's line when it does
// not read, never an image of its bytes.
TEST(ImageReading, ANamedFileIsToldByItsStartThenItsNameThenAPrefix)
{
    const Bytes image = diskA().build();
    const Bytes diskBBytes = diskB();
    const Bytes innerZip = ZipBuilder().member(storedMember("inner.d88", diskBBytes)).build();
    // A program's stub, as a self-extracting archive starts.
    Bytes stub = textBytes("MZ");
    stub.resize(700, 0x90);
    const Bytes lzhWithZipLast = LzhBuilder()
                                     .member(lzhMember("game.d88", image))
                                     .member(lzhMember("old.zip", innerZip))
                                     .noEndMarker()
                                     .build();
    const Bytes zip64AfterStub =
        ZipBuilder().prefix(stub).zip64EndRecord().member(storedMember("a.d88", image)).build();
    const Bytes damagedAfterStub =
        ZipBuilder().prefix(stub).entryCount(5).member(storedMember("a.d88", image)).build();
    const Bytes zipAfterStub = ZipBuilder().prefix(stub).member(storedMember("a.d88", image)).build();
    const Bytes lzh =
        LzhBuilder().member(lzhMember("a.d88", image, 1)).member(lzhMember("b.d88", diskBBytes, 0)).build();
    const Bytes lzhAfterStub = concat({stub, lzh});
    const Bytes cutZip(innerZip.begin(), innerZip.end() - 30);
    Bytes garbage(3000, 0x55);
    struct Case {
        const char* name;
        const char* path;
        Bytes bytes;
        std::vector<std::string> lines;
    };
    const std::string zip64Missing = "directory cannot be read: the ZIP64 end record is missing or damaged";
    const Case cases[] = {
        // An LZH header at the start: the LZH's own members, the ZIP at its
        // end a member like any other.
        {"an LZH whose last member is a stored ZIP", "p.lzh", lzhWithZipLast, {"image p.lzh (member game.d88): 1 disk"}},
        {"the same, named as no archive", "p.bin", lzhWithZipLast, {"image p.bin (member game.d88): 1 disk"}},
        {"an LZH named .zip", "p.zip", lzh, {"image p.zip (member a.d88): 1 disk", "image p.zip (member b.d88): 1 disk"}},
        {"a ZIP named .lzh", "p.lzh", innerZip, {"image p.lzh (member inner.d88): 1 disk"}},
        {"a D88 image named .lzh", "game.lzh", image, {"image game.lzh: 1 disk"}},
        // A ZIP record at the start, and no image there: the ZIP, read or not.
        {"a cut ZIP of another name", "cut.bin", cutZip,
         {"cannot read the archive 'cut.bin': directory cannot be read: no end of central directory record"}},
        // After a program's stub.
        {"a self-extracting ZIP", "sfx.exe", zipAfterStub, {"image sfx.exe (member a.d88): 1 disk"}},
        {"a self-extracting ZIP64", "sfx.exe", zip64AfterStub, {"cannot read the archive 'sfx.exe': " + zip64Missing}},
        {"a prefixed .zip whose directory does not read", "old.zip", damagedAfterStub,
         {"cannot read the archive 'old.zip': directory cannot be read: it holds a number of entries other than "
          "its end record gives"}},
        {"a self-extracting LZH", "sfx.exe", lzhAfterStub,
         {"image sfx.exe (member a.d88): 1 disk", "image sfx.exe (member b.d88): 1 disk"}},
        {"a self-extracting LZH named .lzh", "sfx.lzh", lzhAfterStub,
         {"image sfx.lzh (member a.d88): 1 disk", "image sfx.lzh (member b.d88): 1 disk"}},
        // Named an archive, holding nothing that is one.
        {"garbage named .zip", "junk.zip", garbage,
         {"cannot read the archive 'junk.zip': directory cannot be read: no end of central directory record"}},
        {"garbage named .lzh", "junk.lzh", garbage,
         {"cannot read the archive 'junk.lzh': header cannot be read: its sizes or extended headers are damaged"}},
        {"garbage of another name", "junk.bin", garbage, {"image junk.bin: 1 disk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readNamed(c.bytes, c.path).lines, c.lines);
    }
}
