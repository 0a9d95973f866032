#pragma once

#include <string>
#include <string_view>

// isValidUtf8, which tells where the raw bytes go beside the text.
#include "info/text/Utf8Char.h"

// Writing arbitrary bytes (paths, disk names) into JSON text that is always
// valid UTF-8 and never breaks its line.

// Appends bytes as a JSON string, quotes included: a quote, a backslash and
// every control character (C0, DEL, C1, U+2028 and U+2029) escaped, other
// valid UTF-8 sequences as they are, and
// every byte that is not part of one as \u00XX of that byte (so 0x82
// becomes \u0082, read back as U+0082).
void appendJsonString(std::string& out, std::string_view bytes);

// Appends the bytes as hexadecimal pairs, "4282A0".
void appendHex(std::string& out, std::string_view bytes);
