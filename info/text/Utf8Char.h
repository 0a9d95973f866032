#pragma once

#include <cstddef>
#include <string_view>

// Whether byte lies in low to high, both included.
constexpr bool inRange(unsigned char byte, unsigned low, unsigned high) { return byte >= low && byte <= high; }

// Printable ASCII, 0x20 to 0x7E: bytes that stand for themselves in every
// reading of a name and on every terminal.
constexpr bool isPrintableAscii(unsigned char byte) { return inRange(byte, 0x20, 0x7E); }
bool isPrintableAscii(std::string_view bytes);

// One character read from the start of UTF-8 bytes.
struct Utf8Char {
    enum class Kind {
        Whole,    // a valid sequence of length bytes, codePoint its value
        Cut,      // the bytes end inside a valid sequence: all length bytes are its start
        Invalid,  // length bytes (at least one) that start no valid sequence
    };
    Kind kind = Kind::Invalid;
    std::size_t length = 0;
    char32_t codePoint = 0;
};

// Reads the character at the start of bytes, which must not be empty. No
// overlong form, surrogate or code point past U+10FFFF is Whole; an Invalid
// run is the longest start of a sequence that went wrong, at least its first
// byte, so each such run stands for one replacement character.
Utf8Char utf8CharAt(std::string_view bytes);

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when
// bytes is empty or starts none.
std::size_t utf8SequenceAt(std::string_view bytes);

// True when bytes are wholly valid UTF-8.
bool isValidUtf8(std::string_view bytes);
