/*
 * Decodes and checks UTF-8 one character at a time. The other functions for sequences build on
 * utf8CharAt: utf8SequenceAt reduces its answer to a length, and isValidUtf8 steps through the
 * text by those lengths until one is 0.
 */
#include "info/text/Utf8Char.h"

#include <algorithm>

namespace {


}  // namespace

Utf8Char utf8CharAt(std::string_view bytes)
{
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = at(0);
    if (first < 0x80) {
        return {Utf8Char::Kind::Whole, 1, first};
    }
    // The first byte tells the length and the range of the second byte,
    // which keeps out overlong forms, surrogates and code points past
    // U+10FFFF.
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    char32_t value = 0;
    if (inRange(first, 0xC2, 0xDF)) {
        length = 2;
        value = first & 0x1FU;
    } else if (inRange(first, 0xE0, 0xEF)) {
        length = 3;
        value = first & 0x0FU;
        // E0 80 to E0 9F would encode values below U+0800, which fit in two bytes, and ED A0
        // onwards would be the surrogates from U+D800.
        low = first == 0xE0 ? 0xA0 : low;
        high = first == 0xED ? 0x9F : high;
    } else if (inRange(first, 0xF0, 0xF4)) {
        length = 4;
        value = first & 0x07U;
        low = first == 0xF0 ? 0x90 : low;
        high = first == 0xF4 ? 0x8F : high;
    } else {
        // A continuation byte, C0, C1 or anything from F5 up cannot start a sequence.
        return {Utf8Char::Kind::Invalid, 1, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) {
            return {Utf8Char::Kind::Cut, i, 0};
        }
        const unsigned char byte = at(i);
        // The length i leaves out the offending byte, which may itself start the next character.
        if (i == 1 ? !inRange(byte, low, high) : !inRange(byte, 0x80, 0xBF)) {
            return {Utf8Char::Kind::Invalid, i, 0};
        }
        // Every continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3FU);
    }
    return {Utf8Char::Kind::Whole, length, value};
}

std::size_t utf8SequenceAt(std::string_view bytes)
{
    if (bytes.empty()) {
        return 0;
    }
    const Utf8Char next = utf8CharAt(bytes);
    // A sequence cut short counts as none, so isValidUtf8 rejects text that ends inside a
    // character.
    return next.kind == Utf8Char::Kind::Whole ? next.length : 0;
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = utf8SequenceAt(bytes.substr(i));
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

bool isPrintableAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return isPrintableAscii(static_cast<unsigned char>(c)); });
}
