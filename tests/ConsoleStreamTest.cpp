#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "info/text/ConsoleStream.h"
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

}  // namespace
