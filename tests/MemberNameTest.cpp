// Member names of an archive as d88info shows them, on each platform with
// its own converter of code page 932.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "info/text/MemberName.h"

namespace {

using Reading = MemberName::Reading;

TEST(MemberName, ReadsFlaggedUtf8UnflaggedCp932AndRawBytes)
{
    struct Case {
        const char* name;
        std::string raw;
        bool utf8Flag;
        std::optional<std::string> unicodePath;
        Reading reading;
        std::string text;
    };
    const std::string sjis = "\x83\x66\x83\x42\x83\x58\x83\x4E.d88";  // ディスク.d88 in code page 932
    const std::string utf8 = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";
    const Case cases[] = {
        {"plain ASCII", "game/disk 1.d88", false, std::nullopt, Reading::PlainAscii, "game/disk 1.d88"},
        {"plain ASCII flagged", "a.d88", true, std::nullopt, Reading::PlainAscii, "a.d88"},
        {"unflagged code page 932", sjis, false, std::nullopt, Reading::ShiftJis, utf8},
        {"flagged UTF-8", utf8, true, std::nullopt, Reading::Utf8, utf8},
        // As Info-ZIP's zip writes them on Linux. These bytes are valid code
        // page 932 too, of other characters (譌･譛ｬ).
        {"unflagged valid UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC.d88", false, std::nullopt, Reading::Utf8,
         "\xE6\x97\xA5\xE6\x9C\xAC.d88"},
        // Flagged, the bytes are UTF-8 even where they are not valid UTF-8.
        {"flagged, bytes of code page 932", sjis, true, std::nullopt, Reading::Utf8, sjis},
        {"Unicode path over a code page 932 name", sjis, false, utf8, Reading::Utf8, utf8},
        {"Unicode path over an ASCII stand-in", "????.d88", false, utf8, Reading::Utf8, utf8},
        {"no code page 932: a lead byte at the end", "a\x83", false, std::nullopt, Reading::RawBytes, "a\x83"},
        {"no code page 932: 0xFF", "\xFF.d88", false, std::nullopt, Reading::RawBytes, "\xFF.d88"},
        // Decoded, the name would lose what follows its NUL.
        {"a NUL", std::string("\x83\x66\0.d88", 6), false, std::nullopt, Reading::RawBytes,
         std::string("\x83\x66\0.d88", 6)},
        {"a line end", "a\nb.d88", false, std::nullopt, Reading::Utf8, "a\nb.d88"},
        {"a climb out", "../../evil.d88", false, std::nullopt, Reading::PlainAscii, "../../evil.d88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemberName name = readMemberName(c.raw, c.utf8Flag, c.unicodePath);
        EXPECT_EQ(name.reading, c.reading);
        EXPECT_EQ(name.text, c.text);
        EXPECT_EQ(name.raw, c.raw);
    }
}

}  // namespace
