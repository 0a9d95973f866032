/*
 * Measures one UTF-8 sequence: the first byte fixes its length and the range of the second byte,
 * and the bytes after that must be plain continuation bytes.
 */
#include "info/Utf8.h"

namespace {

bool inRange(unsigned char byte, unsigned low, unsigned high) { return byte >= low && byte <= high; }

}  // namespace

std::size_t utf8SequenceAt(std::string_view bytes)
{
    if (bytes.empty()) {
        return 0;
    }
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = at(0);
    if (first < 0x80) {
        return 1;
    }
    // The range the second byte must fall in, by the first byte: this keeps
    // out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (inRange(first, 0xC2, 0xDF)) {
        length = 2;
    } else if (first == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if (first == 0xED) {
        // This case must precede the one for 0xE1 to 0xEF, which would accept the surrogates from
        // ED A0 80 on.
        length = 3;
        high = 0x9F;
    } else if (inRange(first, 0xE1, 0xEF)) {
        length = 3;
    } else if (first == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (first == 0xF4) {
        length = 4;
        high = 0x8F;
    } else if (inRange(first, 0xF1, 0xF3)) {
        length = 4;
    } else {
        return 0;
    }
    // A sequence cut off by the end of bytes counts as none: E3 81 alone gives 0. The size test
    // also guards at(1).
    if (bytes.size() < length || !inRange(at(1), low, high)) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!inRange(at(i), 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}
