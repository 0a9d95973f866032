#pragma once

#include <string>
#include <string_view>

// A disk name as text, and how it was read.
struct DiskNameText {
    enum class Reading {
        PlainAscii,  // printable ASCII only (0x20 to 0x7E), text is the bytes
        ShiftJis,    // decoded from code page 932, text is its UTF-8
        RawBytes,    // not valid code page 932: no text, the bytes stand
    };
    Reading reading = Reading::PlainAscii;
    // UTF-8; empty when the reading is RawBytes. A ShiftJis text may hold
    // control characters (0x01 to 0x1F, 0x7F are characters of code page
    // 932 too), which whoever prints it must escape.
    std::string text;
};

// Reads a disk name as Japanese Windows writes it: code page 932, that is
// JIS X 0208 with half-width katakana and the NEC and IBM extensions. The
// name ends at its first zero byte, as D88Image::diskName() gives it. Bytes
// that no character of those has are RawBytes, never a guess: a lead byte
// with no trail byte or a bad one, 0x80, 0xA0 and 0xFD to 0xFF, and the user
// defined area (lead bytes 0xF0 to 0xF9), whose characters are the private
// glyphs of one machine.
DiskNameText decodeDiskName(std::string_view name);
