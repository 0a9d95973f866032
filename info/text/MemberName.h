#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name of an archive's member as text. It names the member in reports
// only: it is never a path on this machine.
struct MemberName {
    // What is shown, to be escaped as a path is on its way out.
    std::string text;
    // The name field's bytes as they are.
    std::string raw;
};

// Reads a member's name: a name flagged as UTF-8 is UTF-8, the Unicode path
// field's name before the name field's own; an unflagged name that is not
// plain ASCII is code page 932 where it decodes as disk names do, else its
// bytes stand. A name that holds a NUL is never decoded. An unflagged name
// that is valid UTF-8 is UTF-8 too: Info-ZIP's zip on Linux writes names so,
// in any locale, and they would often decode as code page 932 into other
// characters, while a name written in code page 932 is seldom valid UTF-8
// (its kana and most kanji start with bytes 0x81 to 0x9F, which start no
// UTF-8 character).
MemberName readMemberName(std::string_view raw, bool utf8Flag, const std::optional<std::string>& unicodePath);
