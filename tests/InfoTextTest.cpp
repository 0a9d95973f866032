// d88info's text for a terminal and its questions to the file system, on
// their own: the control characters it escapes, the progress line fitted to
// a width, and names that do not convert, which on Windows must give a
// result, never an exception. They run in the Windows build too.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "info/text/DisplayWidth.h"
#include "info/text/JsonText.h"
#include "info/text/JsonWriter.h"
#include "info/text/ProgressLine.h"
#include "info/text/TerminalText.h"
#include "info/text/TextFormat.h"
#include "info/walk/FileSystem.h"
#include "info/walk/ImageNames.h"

namespace {

TEST(TerminalText, EscapesEveryControlCharacterAndNothingElse)
{
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"plain text", "a b/c.d88", "a b/c.d88"},
        {"C0", "a\x01" "b\n", "a\\x01b\\x0A"},
        {"DEL", "\x7F", "\\x7F"},
        {"the first C1 control", "\xC2\x80", "\\xC2\\x80"},
        {"the last C1 control", "\xC2\x9F", "\\xC2\\x9F"},
        {"the character after them", "\xC2\xA0", "\xC2\xA0"},
        {"a raw C1 byte", "a\x85" "b", "a\\x85b"},
        {"a raw byte past C1", "\xA0\xFF", "\xA0\xFF"},
        {"a C1 byte inside a character", "\xE6\x97\xA5", "\xE6\x97\xA5"},
        {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9", "\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},
        {"the character before them", "\xE2\x80\xA7", "\xE2\x80\xA7"},
        {"the first bidirectional embedding", "\xE2\x80\xAA", "\\xE2\\x80\\xAA"},
        {"the right-to-left override", "a\xE2\x80\xAEtxt.d88", "a\\xE2\\x80\\xAEtxt.d88"},
        {"the character after the overrides", "\xE2\x80\xAF", "\xE2\x80\xAF"},
        {"the first bidirectional isolate", "\xE2\x81\xA6", "\\xE2\\x81\\xA6"},
        {"the last bidirectional isolate", "\xE2\x81\xA9", "\\xE2\\x81\\xA9"},
        {"the characters beside the isolates", "\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x81\xA5\xE2\x81\xAA"},
        {"an overlong form is raw bytes", "\xC0\x85", "\xC0\\x85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeControls(c.text), c.escaped);
    }
}

TEST(ProgressLine, FitsEveryWidthWithoutReachingItsLastColumn)
{
    const std::string folder = "/a/very/long/path/to/a/collection/of/images/\xE6\x97\xA5\xE6\x9C\xAC/box-00";
    for (const std::size_t columns : {std::size_t{0}, std::size_t{10}, std::size_t{40}, std::size_t{60},
                                      std::size_t{80}, std::size_t{200}}) {
        SCOPED_TRACE(columns);
        const std::string line = progressLine(1234, 5678, folder, columns);
        EXPECT_EQ(displayWidth(line), (columns == 0 ? 80 : columns) - 1) << line;
        const std::string start = std::string("1234 of 5678 images read, in ").substr(0, displayWidth(line));
        EXPECT_EQ(line.rfind(start, 0), 0U) << line;
    }
    EXPECT_EQ(progressLine(1, 2, "d", 40), "1 of 2 images read, in d" + std::string(15, ' '));
    EXPECT_EQ(progressLine(1, 2, folder, 40), "1 of 2 images read, in ...s/\xE6\x97\xA5\xE6\x9C\xAC/box-00");
    EXPECT_EQ(progressLine(1, 2, "a\x01\xC2\x85\xE2\x80\xA8z", 40), "1 of 2 images read, in a???z" + std::string(11, ' '));
    // Wide characters take two columns; one that does not fit whole is
    // left out whole.
    const std::string wide = "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5";
    EXPECT_EQ(progressLine(1, 2, wide, 29), "1 of 2 images read, in ...\xE6\x97\xA5");
    EXPECT_EQ(progressLine(1, 2, wide, 28), "1 of 2 images read, in ... ");
}

// A folder's path that fits the line to its last column but one is shown
// whole; one column more, and it loses its start. "1 of 2 images read, in "
// takes 23 of the 39 columns a terminal of 40 gives.
TEST(ProgressLine, FolderThatFitsExactlyIsShownWhole)
{
    struct Case {
        const char* name;
        std::string folder;
        std::string shown;
    };
    const std::string wide = "\xE6\x97\xA5";  // 日, two columns
    std::string eightWide;
    for (int i = 0; i < 8; ++i) {
        eightWide += wide;
    }
    const Case cases[] = {
        {"16 columns: fits", "/images/box-0001", "/images/box-0001"},
        {"17 columns: shortened", "/images/box-00001", "...ges/box-00001"},
        {"16 columns of wide characters: fits", eightWide, eightWide},
        {"17 columns with wide characters: shortened", "x" + eightWide, "..." + eightWide.substr(6) + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progressLine(1, 2, c.folder, 40), "1 of 2 images read, in " + c.shown);
    }
}

// The endings are the last four bytes of a name, in any case: a name that
// is nothing but one has it; a name one byte short does not.
TEST(ImageNames, EndingsAreTheLastFourBytesInAnyCase)
{
    struct Case {
        const char* name;
        std::string fileName;
        bool image;
        bool archive;
    };
    const Case cases[] = {
        {"an image", "disk.d88", true, false},
        {"upper case", "DISK.D77", true, false},
        {"mixed case", "disk.D68", true, false},
        {"the ending that starts with a digit", "disk.88D", true, false},
        {"an ending alone", ".d88", true, false},
        {"an archive's ending alone", ".ZIP", false, true},
        {"an archive", "set.zip", false, true},
        {"no dot", "d88", false, false},
        {"one byte short", ".d8", false, false},
        {"an archive's ending without its dot", "zip", false, false},
        {"nothing", "", false, false},
        {"an ending inside the name", "disk.d88.bak", false, false},
        {"a space after the ending", "disk.d88 ", false, false},
        {"another ending", "disk.d89", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasImageName(c.fileName), c.image);
        EXPECT_EQ(hasArchiveName(c.fileName), c.archive);
    }
    // A name without an ending: its last part has no dot.
    const std::pair<const char*, bool> endings[] = {
        {"-", true},          {"GAME", true},   {"disks/GAME", true}, {"a.b/GAME", true}, {"disk.d88", false},
        {"disks/x.d88", false}, {"disks/", false}, {"", false},         {".", false},       {"GAME.", false},
    };
    for (const auto& [name, none] : endings) {
        SCOPED_TRACE(name);
        EXPECT_EQ(hasNoEnding(name), none);
    }
}

// Bytes of every kind as a JSON string: valid UTF-8 as it is but for the
// control characters, every other byte as the code point of its value; and
// the bytes as hexadecimal pairs, which stand beside such a text.
TEST(JsonText, WritesEveryByteAsValidText)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string json;
        std::string hex;
    };
    const Case cases[] = {
        {"a space as a space", "A B", "\"A B\"", "412042"},
        {"a quote and a backslash", "\"\\", "\"\\\"\\\\\"", "225C"},
        {"a line end and a tab", "\n\r\t", "\"\\n\\r\\t\"", "0A0D09"},
        {"a control character", "A\x01" "B", "\"A\\u0001B\"", "410142"},
        {"0x1F", "\x1F", "\"\\u001F\"", "1F"},
        {"DEL", "\x7F", "\"\\u007F\"", "7F"},
        {"a two-byte sequence kept whole", "caf\xC3\xA9", "\"caf\xC3\xA9\"", "636166C3A9"},
        {"U+FFFD kept", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\"", "EFBFBD"},
        {"the last code point kept", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\"", "F48FBFBF"},
        {"overlong two bytes", "\xC0\x80", "\"\\u00C0\\u0080\"", "C080"},
        {"overlong three bytes", "\xE0\x80\x80", "\"\\u00E0\\u0080\\u0080\"", "E08080"},
        {"a surrogate", "\xED\xA0\x80", "\"\\u00ED\\u00A0\\u0080\"", "EDA080"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\u00F4\\u0090\\u0080\\u0080\"", "F4908080"},
        {"a C1 control", "\xC2\x85", "\"\\u0085\"", "C285"},
        {"the last C1 control", "\xC2\x9F", "\"\\u009F\"", "C29F"},
        {"the first character past C1", "\xC2\xA0", "\"\xC2\xA0\"", "C2A0"},
        {"the line separator", "\xE2\x80\xA8", "\"\\u2028\"", "E280A8"},
        {"the paragraph separator", "\xE2\x80\xA9", "\"\\u2029\"", "E280A9"},
        {"the character before them", "\xE2\x80\xA7", "\"\xE2\x80\xA7\"", "E280A7"},
        {"the right-to-left override", "\xE2\x80\xAE", "\"\\u202E\"", "E280AE"},
        {"the first isolate", "\xE2\x81\xA6", "\"\\u2066\"", "E281A6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json;
        appendJsonString(json, c.bytes);
        EXPECT_EQ(json, c.json);
        std::string hex;
        appendHex(hex, c.bytes);
        EXPECT_EQ(hex, c.hex);
    }
}

// The writer puts a comma between members and between elements, and
// nowhere else: not after a bracket that opens, nor after a key, nor before
// one that closes, at any depth.
TEST(JsonWriter, PlacesEveryCommaAndKey)
{
    struct Case {
        const char* name;
        std::function<void(JsonWriter&)> write;
        std::string json;
    };
    const Case cases[] = {
        {"an empty object", [](JsonWriter& json) { json.beginObject(); json.endObject(); }, "{}"},
        {"an empty array", [](JsonWriter& json) { json.beginArray(); json.endArray(); }, "[]"},
        {"one member",
         [](JsonWriter& json) {
             json.beginObject();
             json.key("a").number(1);
             json.endObject();
         },
         "{\"a\":1}"},
        {"members of every kind",
         [](JsonWriter& json) {
             json.beginObject();
             json.key("n").number(-2);
             json.key("t").text("x");
             json.key("b").boolean(false);
             json.key("z").null();
             json.key("h").hex(std::string_view("\x00\xFF", 2));
             json.endObject();
         },
         "{\"n\":-2,\"t\":\"x\",\"b\":false,\"z\":null,\"h\":\"00FF\"}"},
        {"elements",
         [](JsonWriter& json) {
             json.beginArray();
             json.number(1);
             json.text("2");
             json.null();
             json.endArray();
         },
         "[1,\"2\",null]"},
        {"objects and arrays in one another",
         [](JsonWriter& json) {
             json.beginObject();
             json.key("a").beginArray();
             json.beginArray();
             json.endArray();
             json.beginObject();
             json.key("b").beginObject();
             json.endObject();
             json.key("c").number(3);
             json.endObject();
             json.number(4);
             json.endArray();
             json.key("d").beginObject();
             json.endObject();
             json.key("e").boolean(true);
             json.endObject();
         },
         "{\"a\":[[],{\"b\":{},\"c\":3},4],\"d\":{},\"e\":true}"},
        {"texts escaped",
         [](JsonWriter& json) {
             json.beginObject();
             json.key("q").text("\"line\n\x82");
             json.endObject();
         },
         "{\"q\":\"\\\"line\\n\\u0082\"}"},
        {"numbers of every width",
         [](JsonWriter& json) {
             json.beginArray();
             json.number(std::uint8_t{255});
             json.number(std::numeric_limits<std::int32_t>::min());
             json.number(std::numeric_limits<std::uint32_t>::max());
             json.number(std::numeric_limits<std::int64_t>::min());
             json.number(std::numeric_limits<std::uint64_t>::max());
             json.endArray();
         },
         "[255,-2147483648,4294967295,-9223372036854775808,18446744073709551615]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "before ";
        JsonWriter json(out);
        c.write(json);
        EXPECT_EQ(out, "before " + c.json);
    }
}

// printf's formatting appended after what the text holds, whole at any
// length: on both sides of the buffer it is first formatted in.
TEST(TextFormat, AppendsTheWholeFormattingAtAnyLength)
{
    for (const std::size_t length : {std::size_t{0}, std::size_t{254}, std::size_t{255}, std::size_t{256},
                                     std::size_t{257}, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        const std::string value(length, 'v');
        std::string out = "before ";
        EXPECT_TRUE(appendFormat(out, "%s;%d", value.c_str(), 7));
        EXPECT_EQ(out, "before " + value + ";7");
    }
}

// On Windows the names of the walk are converted between UTF-8 and UTF-16:
// what does not convert is a result, not an exception that ends the run.
TEST(FileSystem, NamesThatDoNotConvertAreAResult)
{
    std::filesystem::path native;
    EXPECT_TRUE(nativePath("a/\xE6\x97\xA5.d88", native));
    std::string text;
    EXPECT_TRUE(textOf(native, text));
    EXPECT_EQ(text, "a/\xE6\x97\xA5.d88");
#ifdef _WIN32
    EXPECT_FALSE(nativePath("a/\x82\xA0.d88", native));
    EXPECT_FALSE(textOf(std::filesystem::path(std::wstring(L"a") + wchar_t{0xD800} + L".d88"), text));
    EXPECT_EQ(text, "a\xED\xA0\x80.d88");
    // What follows the surrogate keeps its characters.
    EXPECT_FALSE(textOf(std::filesystem::path(std::wstring(L"a") + wchar_t{0xDC00} + L"\u00E9\u65E5" +
                                              wchar_t{0xD83D} + wchar_t{0xDE00} + L".d88"),
                        text));
    EXPECT_EQ(text, "a\xED\xB0\x80\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80.d88");
#else
    // POSIX names are bytes, which always convert.
    EXPECT_TRUE(nativePath("a/\x82\xA0.d88", native));
    EXPECT_TRUE(textOf(native, text));
    EXPECT_EQ(text, "a/\x82\xA0.d88");
#endif
}

TEST(FileSystem, FolderIdentityFollowsTheFolderNotItsName)
{
    const std::filesystem::path here = std::filesystem::current_path();
    FolderId first;
    FolderId second;
    ASSERT_TRUE(folderIdOf(here, first));
    ASSERT_TRUE(folderIdOf(here / ".", second));
    EXPECT_TRUE(first == second);
    ASSERT_TRUE(folderIdOf(here.parent_path(), second));
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(folderIdOf(here / "no such folder", second));
    EXPECT_FALSE(isReparsePoint(here));
}

}  // namespace
