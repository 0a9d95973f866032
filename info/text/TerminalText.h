#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes from outside (paths, names) on their way to a terminal, where a
// control character would move the cursor, end a line or switch a mode.

// The number of bytes of the control character that text starts with, or 0
// when it starts with none: a C0 control (below 0x20) or DEL; a C1 control,
// U+0080 to U+009F in UTF-8, or a byte 0x80 to 0x9F that is no part of a
// valid UTF-8 sequence (a terminal that reads bytes as Latin-1 takes it for
// one); the line and paragraph separators U+2028 and U+2029; and the
// bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066
// to U+2069), by which a name could show another ending than it has.
std::size_t controlAt(std::string_view text);

// The number of bytes that text starts with and that stand as they are: one
// valid UTF-8 sequence, or one byte that is no part of one. Never 0 for a
// text that is not empty.
std::size_t characterAt(std::string_view text);

// Text as it is, but with the bytes of every control character as \xNN.
std::string escapeControls(std::string_view text);
