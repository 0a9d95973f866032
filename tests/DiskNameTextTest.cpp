#include <gtest/gtest.h>

#include <string>

#include "d88/D88Image.h"
#include "info/text/Cp932ToUtf8.h"
#include "info/text/DiskNameText.h"
#include "tests/support/ImageBuilder.h"

namespace {

using Reading = DiskNameText::Reading;

struct NameCase {
    const char* name;
    std::string bytes;
    Reading reading;
    std::string text;  // UTF-8
};

// Names as an image holds them, against the text each platform's converter
// must give; both converters answer every row the same.
const NameCase nameCases[] = {
    {"EmptyName", "", Reading::PlainAscii, ""},
    {"PlainAscii", "DRAGON 1", Reading::PlainAscii, "DRAGON 1"},
    // Backslash and tilde stay ASCII, as code page 932 has them.
    {"AsciiBackslashAndTilde", "A\\B~", Reading::PlainAscii, "A\\B~"},
    {"Hiragana", "\x82\xA0\x82\xA2\x82\xA4", Reading::ShiftJis, "あいう"},
    {"Katakana", "\x83h\x83\x89\x83S\x83\x93", Reading::ShiftJis, "ドラゴン"},
    {"Kanji", "\x8A\xBF\x8E\x9A", Reading::ShiftJis, "漢字"},
    {"AsciiAndKanji", "MUS\x8B\xC8", Reading::ShiftJis, "MUS曲"},
    {"IdeographicSpace", "\x81\x40", Reading::ShiftJis, "\u3000"},
    // Half-width katakana, its first byte and its last.
    {"HalfWidthKatakana", "\xB1\xB2\xB3", Reading::ShiftJis, "ｱｲｳ"},
    {"HalfWidthFirstAndLast", "\xA1\xDF", Reading::ShiftJis, "｡ﾟ"},
    // The NEC special characters of row 13.
    {"NecCircledOne", "\x87\x40", Reading::ShiftJis, "①"},
    {"NecRomanTen", "\x87\x5D", Reading::ShiftJis, "Ⅹ"},
    // The IBM extensions, and their NEC-selected copies, which read the same.
    {"IbmSmallRomanOne", "\xFA\x40", Reading::ShiftJis, "ⅰ"},
    {"IbmKanji", "\xFA\x5C", Reading::ShiftJis, "纊"},
    {"NecSelectedIbmKanji", "\xED\x40", Reading::ShiftJis, "纊"},
    {"IbmLastKanji", "\xFC\x4B", Reading::ShiftJis, "黑"},
    // A trail byte of 0x5C or 0x7E is half of a character, never ASCII.
    {"TrailByte5C", "\x83\x5C", Reading::ShiftJis, "ソ"},
    {"TrailByte5CKanji", "\x95\x5C", Reading::ShiftJis, "表"},
    {"TrailByte7E", "\x83\x7E", Reading::ShiftJis, "ミ"},
    // Where code page 932 differs from plain Shift_JIS: the fullwidth forms.
    {"FullwidthReverseSolidus", "\x81\x5F", Reading::ShiftJis, "＼"},
    {"FullwidthTilde", "\x81\x60", Reading::ShiftJis, "～"},
    {"FullwidthHyphenMinus", "\x81\x7C", Reading::ShiftJis, "－"},
    {"FullwidthNotSign", "\x81\xCA", Reading::ShiftJis, "￢"},
    {"SixteenBytes", "ABCDEFGHIJKLMN\x83\x5C", Reading::ShiftJis, "ABCDEFGHIJKLMNソ"},
    // Control characters are characters of code page 932 as well: the name
    // is read, and its printing escapes them.
    {"ControlInKatakana", "\x83h\x01", Reading::ShiftJis, "ド\x01"},
    {"TabInAscii", "A\tB", Reading::ShiftJis, "A\tB"},
    {"DeleteInAscii", "A\x7F", Reading::ShiftJis, "A\x7F"},
    // Not code page 932: the bytes stand.
    {"SixteenBytesEndingInLeadByte", "ABCDEFGHIJKLMNO\x83", Reading::RawBytes, ""},
    {"LoneLeadByte", "\x83", Reading::RawBytes, ""},
    {"LeadByteThenZero", std::string("\x83\0\x5C", 3), Reading::RawBytes, ""},
    // The name ends at its first zero byte; what follows is no part of it.
    {"AsciiThenZeroThenKatakana", std::string("AB\0\x83h", 5), Reading::PlainAscii, "AB"},
    {"TrailByteBelowRange", "\x83\x3F", Reading::RawBytes, ""},
    {"TrailByteSpace", "\x83\x20", Reading::RawBytes, ""},
    {"TrailByte7F", "\x83\x7F", Reading::RawBytes, ""},
    {"TrailByteFD", "\x83\xFD", Reading::RawBytes, ""},
    {"Byte80", "A\x80", Reading::RawBytes, ""},
    {"ByteA0", "A\xA0", Reading::RawBytes, ""},
    {"ByteFD", "\xFD", Reading::RawBytes, ""},
    {"ByteFE", "\xFE", Reading::RawBytes, ""},
    {"ByteFF", "\xFF", Reading::RawBytes, ""},
    {"UnassignedRowNine", "\x85\x40", Reading::RawBytes, ""},
    {"UnassignedInRowTwo", "\x81\xAD", Reading::RawBytes, ""},
    {"PastLastIbmKanji", "\xFC\x4C", Reading::RawBytes, ""},
    // The user defined area: private glyphs of one machine, not text.
    {"UserDefinedFirst", "\xF0\x40", Reading::RawBytes, ""},
    {"UserDefinedLast", "\xF9\xFC", Reading::RawBytes, ""},
    {"KatakanaThenBadByte", "\x83h\xFF", Reading::RawBytes, ""},
};

TEST(DiskNameText, DecodesCodePage932)
{
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.name);
        const DiskNameText decoded = decodeDiskName(c.bytes);
        EXPECT_EQ(decoded.reading, c.reading);
        EXPECT_EQ(decoded.text, c.text);
    }
}

// The name as the reader gives it from the 16 bytes of a disk header: it
// ends at the first zero, and the zeros after it are no part of it.
TEST(DiskNameText, ReadsNameFromDiskHeader)
{
    struct HeaderCase {
        const char* name;
        Bytes field;  // the 17 bytes of the header
        Reading reading;
        std::string text;
    };
    const HeaderCase cases[] = {
        {"KatakanaThenZeros", {0x83, 'h', 0x83, 0x89, 0x83, 'S', 0x83, 0x93, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         Reading::ShiftJis, "ドラゴン"},
        {"SixteenBytesEndingInLeadByte",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0x83, 0}, Reading::RawBytes, ""},
        {"LeadByteThenZero", {'A', 0x83, 0, 0x5C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Reading::RawBytes, ""},
        {"AsciiThenZeros", {'D', 'I', 'S', 'K', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Reading::PlainAscii, "DISK"},
    };
    const TempDir dir;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir.path() / "image.d88";
        writeFile(path, DiskBuilder().rawName(c.field).build());
        D88Image image;
        ASSERT_TRUE(image.open(path.string().c_str()));
        ASSERT_TRUE(image.selectDisk(0));
        const DiskNameText decoded = decodeDiskName(image.diskName());
        EXPECT_EQ(decoded.reading, c.reading);
        EXPECT_EQ(decoded.text, c.text);
        ASSERT_TRUE(image.open(nullptr));
    }
}

// The converter itself, where the platforms part: Windows reads a lone 0x80
// as U+0080, iconv rejects it. decodeDiskName never hands it that byte.
TEST(Cp932ToUtf8, LoneByte80IsThePlatformsOwn)
{
    std::string text = "left over";
#ifdef _WIN32
    ASSERT_TRUE(cp932ToUtf8("\x80", text));
    EXPECT_EQ(text, "\xC2\x80");
#else
    EXPECT_FALSE(cp932ToUtf8("\x80", text));
    EXPECT_EQ(text, "");
#endif
}

TEST(Cp932ToUtf8, RejectsWithTextLeftEmpty)
{
    const char* const rejected[] = {"\x83", "\x85\x40", "\x83h\x83"};
    for (const char* bytes : rejected) {
        SCOPED_TRACE(bytes);
        std::string text = "left over";
        EXPECT_FALSE(cp932ToUtf8(bytes, text));
        EXPECT_EQ(text, "");
    }
}

}  // namespace
