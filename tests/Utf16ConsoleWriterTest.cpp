#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/text/Utf16ConsoleWriter.h"

namespace {

// A console that keeps what it is given, each write apart.
class StandInConsole : public Utf16Console {
public:
    bool write(const char16_t* units, std::size_t count) override
    {
        writes.emplace_back(units, count);
        text.append(units, count);
        return !failing;
    }
    void setFailing(bool fails) { failing = fails; }

    std::u16string text;
    std::vector<std::u16string> writes;

private:
    bool failing = false;
};

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

TEST(Utf16ConsoleWriter, WritesUtf8AsUtf16)
{
    StandInConsole console;
    Utf16ConsoleWriter writer(console);
    EXPECT_TRUE(writer.write("Disk 0 \"ドラゴン\" ｱ① \U0001F600\n"));
    EXPECT_EQ(console.text, u"Disk 0 \"ドラゴン\" ｱ① \U0001F600\n");
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(console.text, u"Disk 0 \"ドラゴン\" ｱ① \U0001F600\n");
}

// A character of two, three or four bytes split between two writes at
// each of its bytes: the first write shows what comes before it, never a
// half, and the second the character whole.
TEST(Utf16ConsoleWriter, KeepsCharacterSplitBetweenWrites)
{
    struct SplitCase {
        const char* name;
        std::string character;
        std::u16string expected;
    };
    const SplitCase cases[] = {
        {"TwoBytes", "\xC3\xA9", u"\u00E9"},
        {"ThreeBytes", "\xE3\x83\x89", u"\u30C9"},
        {"FourBytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const SplitCase& c : cases) {
        const std::string text = "A" + c.character + "B";
        for (std::size_t split = 2; split < 1 + c.character.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + " split after byte " + std::to_string(split));
            StandInConsole console;
            Utf16ConsoleWriter writer(console);
            EXPECT_TRUE(writer.write(text.substr(0, split)));
            EXPECT_EQ(console.text, u"A");
            EXPECT_TRUE(writer.write(text.substr(split)));
            EXPECT_EQ(console.text, u"A" + c.expected + u"B");
            EXPECT_TRUE(writer.finish());
            EXPECT_EQ(console.text, u"A" + c.expected + u"B");
        }
    }
}

TEST(Utf16ConsoleWriter, KeepsCharacterWrittenByteByByte)
{
    const std::string text = "é\xE3\x83\x89\U0001F600";
    StandInConsole console;
    Utf16ConsoleWriter writer(console);
    for (const char byte : text) {
        EXPECT_TRUE(writer.write(std::string(1, byte)));
    }
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(console.text, u"é\u30C9\U0001F600");
    for (const std::u16string& units : console.writes) {
        EXPECT_FALSE(isHighSurrogate(units.back()));
    }
}

// What is not UTF-8 shows as U+FFFD, one for each run that went wrong, and
// the bytes after it are read afresh.
TEST(Utf16ConsoleWriter, ReplacesWhatIsNotUtf8)
{
    struct BadCase {
        const char* name;
        std::vector<std::string> writes;
        std::u16string expected;
    };
    const BadCase cases[] = {
        {"LoneByte", {"A\x83" "B"}, u"A\uFFFDB"},
        {"SurrogateInUtf8", {"\xED\xA0\x80"}, u"\uFFFD\uFFFD\uFFFD"},
        {"CutAtTheEnd", {"A\xE3\x83"}, u"A\uFFFD"},
        {"KeptStartThenAscii", {"\xE3", "AB"}, u"\uFFFDAB"},
        {"KeptStartThenNewStart", {"\xE3\x83", "\xE3\x83\x89"}, u"\uFFFD\u30C9"},
        {"KeptStartThenWrongTurnLater", {"\xF0\x9F", "\x98" "A"}, u"\uFFFDA"},
        {"KeptStartBeforeEmptyWrite", {"\xE3\x83", "", "\x89"}, u"\u30C9"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        StandInConsole console;
        Utf16ConsoleWriter writer(console);
        for (const std::string& text : c.writes) {
            EXPECT_TRUE(writer.write(text));
        }
        EXPECT_TRUE(writer.finish());
        EXPECT_EQ(console.text, c.expected);
    }
}

// A long write reaches the console in pieces, none of them ending inside a
// surrogate pair.
TEST(Utf16ConsoleWriter, NeverSplitsSurrogatePair)
{
    std::string text = "A";
    std::u16string expected = u"A";
    for (int i = 0; i < 700; ++i) {
        text += "\U0001F600";
        expected += u"\U0001F600";
    }
    StandInConsole console;
    Utf16ConsoleWriter writer(console);
    EXPECT_TRUE(writer.write(text));
    EXPECT_EQ(console.text, expected);
    EXPECT_GT(console.writes.size(), 1U);
    for (const std::u16string& units : console.writes) {
        EXPECT_FALSE(isHighSurrogate(units.back()));
    }
}

TEST(Utf16ConsoleWriter, TellsConsoleFailure)
{
    StandInConsole console;
    Utf16ConsoleWriter writer(console);
    console.setFailing(true);
    EXPECT_FALSE(writer.write("AB"));
    // Kept for the next write: nothing reached the console.
    EXPECT_TRUE(writer.write("\xE3"));
    EXPECT_FALSE(writer.finish());
    console.setFailing(false);
    EXPECT_TRUE(writer.write("C"));
    EXPECT_EQ(console.text, u"AB\uFFFDC");
}

}  // namespace
