#include "info/text/TerminalText.h"

#include <cstdio>

#include "info/text/Utf8Char.h"

std::size_t controlAt(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(0) < 0x20 || byte(0) == 0x7F) {
        return 1;
    }
    const std::size_t length = utf8SequenceAt(text);
    if (length == 0) {
        return byte(0) >= 0x80 && byte(0) <= 0x9F ? 1 : 0;
    }
    if (length == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F) {
        return 2;
    }
    if (length == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) >= 0xA8 && byte(2) <= 0xAE) {
        return 3;
    }
    // The bidirectional isolates, which as the embeddings and overrides
    // above can make a name read in another order than its bytes.
    if (length == 3 && byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) {
        return 3;
    }
    return 0;
}

std::size_t characterAt(std::string_view text)
{
    const std::size_t length = utf8SequenceAt(text);
    return length == 0 && !text.empty() ? 1 : length;
}

std::string escapeControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Printable ASCII, nearly all of a path, is neither a control nor
        // part of one: it goes as it is, a stretch at a time.
        std::size_t plain = i;
        while (plain < text.size() && isPrintableAscii(static_cast<unsigned char>(text[plain]))) {
            ++plain;
        }
        out.append(text.substr(i, plain - i));
        i = plain;
        if (i == text.size()) {
            break;
        }
        const std::string_view rest = text.substr(i);
        const std::size_t control = controlAt(rest);
        if (control == 0) {
            const std::size_t length = characterAt(rest);
            out.append(rest.substr(0, length));
            i += length;
            continue;
        }
        for (std::size_t k = 0; k < control; ++k) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(rest[k])));
            out += escape;
        }
        i += control;
    }
    return out;
}
