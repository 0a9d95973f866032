/*
 * Checks that text is measured, cut and padded by the columns it takes on a terminal rather than
 * by its bytes. Two tables hold fixed expectations, one for displayWidth and one for cutToColumns
 * with padToColumns. The last test cuts one mixed text at a run of widths and checks what must
 * hold for each cut, stepping through it with utf8CharAt.
 */
#include <gtest/gtest.h>

#include <string>

#include "info/text/DisplayWidth.h"
#include "info/text/Utf8Char.h"

namespace {

TEST(DisplayWidth, CountsColumnsNotBytes)
{
    struct WidthCase {
        const char* name;
        std::string text;
        std::size_t columns;
    };
    // Many rows stand in pairs on both sides of a range's edge, as U+115F with 2 columns and
    // U+1160 with 1, so a bound off by one fails a row. A cut sequence counts once, not per byte:
    // "A\xE3\x83" is 1 + 1 = 2.
    const WidthCase cases[] = {
        {"Empty", "", 0},
        {"Ascii", "DRAGON", 6},
        {"Katakana", "ドラゴン", 8},
        {"Kanji", "漢字", 4},
        {"AsciiAndKanji", "MUS曲", 5},
        {"IdeographicSpace", "\u3000", 2},
        {"HalfWidthKatakanaIsNarrow", "ｱｲｳ", 3},
        // Ambiguous width, one column on a terminal that is not set for CJK.
        {"CircledOneIsAmbiguous", "①", 1},
        {"FullwidthForms", "＼～－", 6},
        {"HangulJamoLastWide", "\u115F", 2},
        {"HangulJamoFirstNarrow", "\u1160", 1},
        {"LastFullwidthForm", "\uFF60", 2},
        {"FirstHalfwidthForm", "\uFF61", 1},
        {"LastCjkExtensionA", "\u4DBF", 2},
        {"FirstYijingHexagram", "\u4DC0", 1},
        {"EmojiOfFourBytes", "\U0001F600", 2},
        {"CjkExtensionBOfFourBytes", "\U00020000", 2},
        {"LastOfPlaneThree", "\U0003FFFD", 2},
        {"PastPlaneThree", "\U0003FFFE", 1},
        {"LastModifierLetter", "\u02FF", 1},
        {"FirstCombiningMark", "e\u0300", 1},
        {"CombiningAcute", "e\u0301", 1},
        {"LastCombiningMark", "e\u036F", 1},
        {"FirstGreekLetter", "\u0370", 1},
        {"CombiningKanaVoicedMark", "\u30AB\u3099", 2},
        {"InvalidByteIsOneColumn", "A\x83" "B", 3},
        {"CutSequenceIsOneColumn", "A\xE3\x83", 2},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayWidth(c.text), c.columns);
    }
}

TEST(DisplayWidth, CutsToColumnsBetweenCharacters)
{
    struct CutCase {
        const char* name;
        std::string text;
        std::size_t columns;
        std::string cut;
        // The cut filled up with spaces: at 7 columns three wide characters take 6, a fourth would
        // need 8, so one space follows.
        std::string padded;
    };
    const CutCase cases[] = {
        {"FitsWhole", "ドラゴン", 8, "ドラゴン", "ドラゴン"},
        {"WideCharacterLeftOut", "ドラゴン", 7, "ドラゴ", "ドラゴ "},
        {"TwoWideCharacters", "ドラゴン", 4, "ドラ", "ドラ"},
        {"NoColumns", "ドラゴン", 0, "", ""},
        {"OneColumnFitsNoWide", "ドラゴン", 1, "", " "},
        {"AsciiThenWide", "ABドラ", 3, "AB", "AB "},
        {"ShortIsPadded", "AB", 4, "AB", "AB  "},
        {"HalfWidthKatakana", "ｱｲｳｴ", 3, "ｱｲｳ", "ｱｲｳ"},
        {"MarkStaysWithItsCharacter", "e\u0301x", 1, "e\u0301", "e\u0301"},
        {"FourByteCharacter", "A\U0001F600B", 2, "A", "A "},
        {"FourByteCharacterFits", "A\U0001F600B", 3, "A\U0001F600", "A\U0001F600"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutToColumns(c.text, c.columns), c.cut);
        EXPECT_EQ(padToColumns(c.text, c.columns), c.padded);
        EXPECT_EQ(displayWidth(padToColumns(c.text, c.columns)), c.columns);
    }
}

// Cut at every width, a mixed text ends between two whole characters and
// fills its columns but for the one a wide character could not take.
TEST(DisplayWidth, EveryCutIsWholeCharacters)
{
    const std::string text = "Aドｱ\U0001F600é漢e\u0301Z";
    const std::size_t full = displayWidth(text);
    // One width past the full one also covers a limit that the text cannot fill.
    for (std::size_t columns = 0; columns <= full + 1; ++columns) {
        SCOPED_TRACE(columns);
        const std::string cut = cutToColumns(text, columns);
        EXPECT_EQ(text.compare(0, cut.size(), cut), 0);
        for (std::size_t i = 0; i < cut.size(); i += utf8CharAt(std::string_view(cut).substr(i)).length) {
            // A cut inside a multi-byte character would leave a sequence here that is not Whole.
            EXPECT_EQ(utf8CharAt(std::string_view(cut).substr(i)).kind, Utf8Char::Kind::Whole);
        }
        EXPECT_LE(displayWidth(cut), columns);
        // At 2 columns only "A" fits, since ド would make 3: 1 + 1 still reaches 2.
        EXPECT_GE(displayWidth(cut) + 1, std::min(columns, full));
    }
}

}  // namespace
