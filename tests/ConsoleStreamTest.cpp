#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "info/text/ConsoleStream.h"
#include "info/text/OutputStream.h"
#include "tests/support/ImageBuilder.h"

namespace {

// To a file the text goes as its UTF-8 bytes, whatever they are, a split
// character and bytes that are not UTF-8 included.
TEST(ConsoleStream, WritesBytesUnchangedToFile)
{
    const TempDir dir;
    const std::filesystem::path path = dir.path() / "out.txt";
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        ConsoleStream stream(file);
        EXPECT_FALSE(stream.isConsole());
        EXPECT_TRUE(stream.write("Disk 0 \"\xE3\x83"));
        EXPECT_TRUE(stream.write("\x89\xE3\x83\xA9\" \x83h\n"));
        EXPECT_TRUE(stream.finish());
    }
    ASSERT_EQ(std::fclose(file), 0);
    const Bytes expected = {'D', 'i', 's', 'k', ' ', '0', ' ', '"', 0xE3, 0x83, 0x89, 0xE3, 0x83, 0xA9, '"', ' ', 0x83,
                            'h', '\n'};
    EXPECT_EQ(readFile(path), expected);
}

// A printed line is formatted into a buffer of 256 bytes, or into one made
// for it when it is longer: every length about that boundary comes out
// whole, its line end with it.
TEST(OutputStream, PrintedLineComesOutWholeAtEveryLength)
{
    const TempDir dir;
    for (const std::size_t length : {std::size_t{5}, std::size_t{254}, std::size_t{255}, std::size_t{256},
                                     std::size_t{257}, std::size_t{258}, std::size_t{511}, std::size_t{512},
                                     std::size_t{513}}) {
        SCOPED_TRACE(length);
        const std::filesystem::path path = dir.path() / ("out-" + std::to_string(length) + ".txt");
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The line: a path of as many bytes as make it this long, a number
        // of three digits, and the line end.
        const std::string name(length - 5, 'p');
        {
            OutputStream stream(file, false);
            stream.print("%s %d\n", name.c_str(), 123);
            EXPECT_TRUE(stream.finish());
        }
        ASSERT_EQ(std::fclose(file), 0);
        const std::string line = name + " 123\n";
        ASSERT_EQ(line.size(), length);
        const Bytes written = readFile(path);
        EXPECT_EQ(std::string(written.begin(), written.end()), line);
    }
}

}  // namespace
