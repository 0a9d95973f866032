#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "info/text/PathText.h"

namespace {

#ifdef _WIN32

// A Windows path is shown from its UTF-16 form.
TEST(PathText, ConvertsUtf16ToUtf8)
{
    struct PathCase {
        const char* name;
        std::wstring path;
        std::string text;
    };
    const PathCase cases[] = {
        {"Empty", L"", ""},
        {"Ascii", L"C:\\images\\disk.d88", "C:\\images\\disk.d88"},
        {"Katakana", L"C:\\\u30C9\u30E9\u30B4\u30F3.d88", "C:\\ドラゴン.d88"},
        {"SurrogatePair", L"\xD83D\xDE00.d88", "\U0001F600.d88"},
        // Not text: kept as bytes that are no valid UTF-8, for the printing
        // to escape.
        {"LoneHighSurrogate", std::wstring{L'a', wchar_t(0xD800), L'b'}, "a\xED\xA0\x80" "b"},
        {"LoneLowSurrogateAtEnd", std::wstring{L'a', wchar_t(0xDFFF)}, "a\xED\xBF\xBF"},
        {"PairTheWrongWayRound", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "\xED\xB8\x80\xED\xA0\xBD"},
        // The rest of a name with a lone surrogate keeps its characters, of
        // every length in UTF-8.
        {"CharactersAfterALoneSurrogate",
         std::wstring{L'a', wchar_t(0xD800), wchar_t(0xE9), wchar_t(0x65E5), wchar_t(0xD83D), wchar_t(0xDE00), L'b'},
         "a\xED\xA0\x80\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80" "b"},
        {"LoneHighSurrogateBeforeAPair", std::wstring{wchar_t(0xD800), wchar_t(0xD83D), wchar_t(0xDE00)},
         "\xED\xA0\x80\xF0\x9F\x98\x80"},
        {"CharactersBeforeALoneSurrogate", std::wstring{wchar_t(0x65E5), wchar_t(0xE9), wchar_t(0xDBFF)},
         "\xE6\x97\xA5\xC3\xA9\xED\xAF\xBF"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathText(std::filesystem::path(c.path)), c.text);
    }
}

#else

// Elsewhere a path is its bytes, UTF-8 or not; the printing escapes them.
TEST(PathText, KeepsBytes)
{
    const std::string paths[] = {"", "images/disk.d88", "images/ドラゴン.d88", "images/\x83h\x83\x89.d88",
                                 "a\nb"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(pathText(std::filesystem::path(path)), path);
    }
}

#endif

}  // namespace
