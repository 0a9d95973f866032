/*
 * Decodes UTF-8 writes into a fixed buffer of UTF-16 units and passes it to the console when it is
 * nearly full and at the end of every call. A write first completes the sequence left over from
 * the previous one, then takes characters until the text runs out. Call finish after the last
 * write, or a sequence still kept is never shown.
 */
#include "info/text/Utf16ConsoleWriter.h"

#include <algorithm>

#include "info/text/Utf8Char.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

}  // namespace

bool Utf16ConsoleWriter::write(std::string_view text)
{
    // Reset here so that the result speaks for this call alone; send sets it, and later units are
    // still tried after a failure.
    failed = false;
    std::size_t i = completeKept(text);
    while (i < text.size()) {
        i += take(text.substr(i));
    }
    send();
    return !failed;
}

bool Utf16ConsoleWriter::finish()
{
    failed = false;
    if (keptLength > 0) {
        keptLength = 0;
        put(replacement);
    }
    send();
    return !failed;
}

std::size_t Utf16ConsoleWriter::take(std::string_view text)
{
    const Utf8Char next = utf8CharAt(text);
    switch (next.kind) {
    case Utf8Char::Kind::Whole:
        put(next.codePoint);
        break;
    case Utf8Char::Kind::Invalid:
        put(replacement);
        break;
    case Utf8Char::Kind::Cut:
        // At most three bytes; the bound is said for the compiler's sake.
        keptLength = std::min(next.length, sizeof kept - 1);
        text.copy(kept, keptLength);
        break;
    }
    return next.length;
}

std::size_t Utf16ConsoleWriter::completeKept(std::string_view text)
{
    std::size_t taken = 0;
    while (keptLength > 0 && taken < text.size()) {
        kept[keptLength++] = text[taken++];
        const Utf8Char next = utf8CharAt(std::string_view(kept, keptLength));
        if (next.kind == Utf8Char::Kind::Cut) {
            continue;
        }
        // What was kept was a valid start, so a wrong turn is at a byte of
        // this write, which is read again after the replacement.
        put(next.kind == Utf8Char::Kind::Whole ? next.codePoint : replacement);
        // Hands back bytes that were not part of the bad run. With E2 82 kept and 'A' arriving,
        // the run is 2 of 3 bytes, so taken drops from 1 to 0 and 'A' is read again. A whole
        // character subtracts 0.
        taken -= keptLength - next.length;
        keptLength = 0;
    }
    return taken;
}

void Utf16ConsoleWriter::put(char32_t codePoint)
{
    // Room for two units is made before either is stored, so a surrogate pair is never divided
    // between two sends.
    if (unitCount + 2 > unitCapacity) {
        send();
    }
    if (codePoint < 0x10000) {
        units[unitCount++] = static_cast<char16_t>(codePoint);
        return;
    }
    const char32_t above = codePoint - 0x10000;
    units[unitCount++] = static_cast<char16_t>(0xD800 + (above >> 10));
    units[unitCount++] = static_cast<char16_t>(0xDC00 + (above & 0x3FF));
}

void Utf16ConsoleWriter::send()
{
    if (unitCount > 0 && !console.write(units, unitCount)) {
        failed = true;
    }
    unitCount = 0;
}
