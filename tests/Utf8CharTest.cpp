/*
 * Checks the decoding of a single UTF-8 character from the start of a byte string. Each row gives
 * the bytes and the kind, length and code point expected of utf8CharAt, and the same bytes then go
 * to utf8SequenceAt, which must agree with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "info/text/Utf8Char.h"

namespace {

TEST(Utf8Char, ReadsOneCharacter)
{
    using Kind = Utf8Char::Kind;
    struct CharCase {
        const char* name;
        std::string bytes;
        Kind kind;
        std::size_t length;
        char32_t codePoint;
    };
    // Invalid means that no further bytes could complete the character, Cut that the bytes end too
    // early. Length then counts the bytes that still fitted: E3 83 before an "A" gives 2.
    const CharCase cases[] = {
        {"Ascii", "A", Kind::Whole, 1, U'A'},
        {"TwoBytes", "\xC3\xA9", Kind::Whole, 2, 0xE9},
        {"ThreeBytes", "\xE3\x83\x89", Kind::Whole, 3, 0x30C9},
        {"FourBytes", "\xF0\x9F\x98\x80", Kind::Whole, 4, 0x1F600},
        {"LastCodePoint", "\xF4\x8F\xBF\xBF", Kind::Whole, 4, 0x10FFFF},
        {"PastLastCodePoint", "\xF4\x90\x80\x80", Kind::Invalid, 1, 0},
        {"OverlongTwoBytes", "\xC1\xBF", Kind::Invalid, 1, 0},
        {"OverlongThreeBytes", "\xE0\x9F\xBF", Kind::Invalid, 1, 0},
        {"LastBeforeSurrogates", "\xED\x9F\xBF", Kind::Whole, 3, 0xD7FF},
        {"Surrogate", "\xED\xA0\x80", Kind::Invalid, 1, 0},
        {"LoneContinuation", "\x80", Kind::Invalid, 1, 0},
        {"WrongTurnAtThirdByte", "\xE3\x83" "A", Kind::Invalid, 2, 0},
        {"CutAfterOne", "\xE3", Kind::Cut, 1, 0},
        {"CutAfterThree", "\xF0\x9F\x98", Kind::Cut, 3, 0},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Char read = utf8CharAt(c.bytes);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.length, c.length);
        EXPECT_EQ(read.codePoint, c.codePoint);
        // Anything but a whole character has sequence length 0.
        EXPECT_EQ(utf8SequenceAt(c.bytes), c.kind == Kind::Whole ? c.length : 0U);
    }
    EXPECT_EQ(utf8SequenceAt(""), 0U);
}

}  // namespace
