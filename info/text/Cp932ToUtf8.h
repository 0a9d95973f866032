#pragma once

#include <string>
#include <string_view>

// Converts bytes of code page 932 (Japanese Windows' Shift_JIS) to UTF-8 with
// the system's converter: iconv's "CP932" on Linux, MultiByteToWideChar(932)
// on Windows. False, with utf8 left empty, when the converter rejects any
// byte (an unassigned pair, a bad trail byte, a lead byte at the end) or
// cannot be had. The two converters agree on every assigned character; on a
// lone byte 0x80 they do not (Windows: U+0080, iconv: rejected), so callers
// that need one answer check the single bytes first, as decodeDiskName does.
[[nodiscard]] bool cp932ToUtf8(std::string_view bytes, std::string& utf8);
