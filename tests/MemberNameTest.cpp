// Member names of an archive as d88info shows them, on each platform with
// its own converter of code page 932.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "info/text/MemberName.h"

namespace {

// Each case's text says how its name was read: decoded from code page 932,
// taken from the Unicode path field, or the name field's bytes as they are
// (plain ASCII, UTF-8, or bytes of no code page 932); the raw bytes are the
// name field's whatever the reading.
TEST(MemberName, ReadsFlaggedUtf8UnflaggedCp932AndRawBytes)
{
    struct Case {
        const char* name;
        std::string raw;
        bool utf8Flag;
        std::optional<std::string> unicodePath;
        std::string text;
    };
    const std::string sjis = "\x83\x66\x83\x42\x83\x58\x83\x4E.d88";  // ディスク.d88 in code page 932
    const std::string utf8 = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";
    // Valid UTF-8 (日本.d88), and valid code page 932 too, of other
    // characters (譌･譛ｬ.d88).
    const std::string both = "\xE6\x97\xA5\xE6\x9C\xAC.d88";
    const Case cases[] = {
        {"plain ASCII: its bytes", "game/disk 1.d88", false, std::nullopt, "game/disk 1.d88"},
        {"plain ASCII flagged: its bytes", "a.d88", true, std::nullopt, "a.d88"},
        {"unflagged code page 932: decoded", sjis, false, std::nullopt, utf8},
        {"flagged UTF-8: its bytes", utf8, true, std::nullopt, utf8},
        // As Info-ZIP's zip writes them on Linux.
        {"unflagged valid UTF-8: its bytes, not decoded", both, false, std::nullopt, both},
        {"flagged valid UTF-8 that is code page 932 too: its bytes", both, true, std::nullopt, both},
        // Flagged, the bytes are UTF-8 even where they are not valid UTF-8.
        {"flagged, bytes of code page 932: its bytes, not decoded", sjis, true, std::nullopt, sjis},
        {"Unicode path over a code page 932 name: the path", sjis, false, utf8, utf8},
        {"Unicode path over an ASCII stand-in: the path", "????.d88", false, utf8, utf8},
        {"Unicode path over a flagged name: the path", "a.d88", true, utf8, utf8},
        {"no code page 932, a lead byte at the end: its bytes", "a\x83", false, std::nullopt, "a\x83"},
        {"no code page 932, 0xFF: its bytes", "\xFF.d88", false, std::nullopt, "\xFF.d88"},
        // Decoded, the name would lose what follows its NUL.
        {"a NUL: its bytes, not decoded", std::string("\x83\x66\0.d88", 6), false, std::nullopt,
         std::string("\x83\x66\0.d88", 6)},
        {"a line end: its bytes", "a\nb.d88", false, std::nullopt, "a\nb.d88"},
        {"a climb out: its bytes", "../../evil.d88", false, std::nullopt, "../../evil.d88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemberName name = readMemberName(c.raw, c.utf8Flag, c.unicodePath);
        EXPECT_EQ(name.text, c.text);
        EXPECT_EQ(name.raw, c.raw);
    }
}

}  // namespace
