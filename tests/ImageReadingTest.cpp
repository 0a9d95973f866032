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
#include "tests/support/LinesOutput.h"
#include "tests/support/LzhBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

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
