#include "info/text/JsonText.h"

#include <cstddef>

#include "info/text/TerminalText.h"
#include "info/text/Utf8Char.h"

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

void appendUnicodeEscape(std::string& out, unsigned code)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hexDigits[(code >> shift) & 0x0F];
    }
}

// The code point of a valid sequence of two or three bytes.
unsigned codePoint(std::string_view sequence)
{
    // The inner cast keeps a byte of 0x80 or more from being sign-extended where char is signed.
    const auto byte = [&sequence](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(sequence[i])); };
    if (sequence.size() == 2) {
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    }
    // The bytes E2 80 A8 give 0x2000, 0 and 0x28, together 0x2028.
    return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

}  // namespace

void appendJsonString(std::string& out, std::string_view bytes)
{
    out += '"';
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = utf8SequenceAt(bytes.substr(i));
        // Only one byte is passed over, so a valid sequence right after a bad byte is still found.
        if (length == 0) {
            appendUnicodeEscape(out, byte);
            ++i;
            continue;
        }
        if (length > 1 && controlAt(bytes.substr(i)) == length) {
            // C1 controls and the line separators read back the same as an
            // escape, and a terminal that shows the line is not moved.
            appendUnicodeEscape(out, codePoint(bytes.substr(i, length)));
        } else if (length > 1) {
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
        } else if (byte < 0x20 || byte == 0x7F) {
            appendUnicodeEscape(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
        i += length;
    }
    out += '"';
}

void appendHex(std::string& out, std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += hexDigits[byte >> 4];
        out += hexDigits[byte & 0x0F];
    }
}
