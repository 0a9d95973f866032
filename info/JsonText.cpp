/*
 * Appends raw bytes to a string as a quoted JSON string or as hex digits, and tells whether bytes
 * are valid UTF-8 or printable ASCII. appendJsonString and isValidUtf8 both step through the input
 * by the length utf8SequenceAt returns, where zero marks a byte that starts no valid sequence: the
 * first escapes that byte and goes on, the second gives up. Both ask only while bytes remain,
 * since utf8SequenceAt reads the first byte unchecked.
 */
#include "info/JsonText.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool inRange(unsigned char byte, unsigned low, unsigned high) { return byte >= low && byte <= high; }

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when
// its first byte starts none.
std::size_t utf8SequenceAt(std::string_view bytes)
{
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
        // 0xED also lies in the range of the next test, so it must be caught first; otherwise ED
        // A0 80, a surrogate, would pass.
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
    // The size is tested first, so that at(1) never reads past a sequence cut short by the end.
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

void appendUnicodeEscape(std::string& out, unsigned char byte)
{
    out += "\\u00";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
}

}  // namespace

void appendJsonString(std::string& out, std::string_view bytes)
{
    out += '"';
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = utf8SequenceAt(bytes.substr(i));
        if (length == 0) {
            appendUnicodeEscape(out, byte);
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(bytes.substr(i, length));
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            appendUnicodeEscape(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
        i += length;
    }
    out += '"';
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
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte <= 0x7E;
    });
}

void appendHex(std::string& out, std::string_view bytes)
{
    for (const char c : bytes) {
        // Without the cast, a signed char holding 0x80 or more would be negative and index before
        // hexDigits.
        const auto byte = static_cast<unsigned char>(c);
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 0x0F];
    }
}
