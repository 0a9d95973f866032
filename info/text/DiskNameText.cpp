#include "info/text/DiskNameText.h"


#include "info/text/Cp932ToUtf8.h"
#include "info/text/Utf8Char.h"

namespace {

bool isLeadByte(unsigned char byte) { return inRange(byte, 0x81, 0x9F) || inRange(byte, 0xE0, 0xFC); }

bool isTrailByte(unsigned char byte) { return inRange(byte, 0x40, 0x7E) || inRange(byte, 0x80, 0xFC); }

// True when every character of bytes has the shape of one that code page 932
// assigns outside the user defined area: a single byte of ASCII or of
// half-width katakana, or a lead and a trail byte. This holds back what the
// converters answer differently (Windows reads 0x80 as U+0080, and 0xA0 and
// 0xFD to 0xFF as private code points); which pairs are assigned is left to
// them, and there they agree.
bool hasCp932Shape(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80 || inRange(byte, 0xA1, 0xDF)) {
            ++i;
            continue;
        }
        if (!isLeadByte(byte) || inRange(byte, 0xF0, 0xF9) || i + 1 == bytes.size() ||
            !isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            return false;
        }
        i += 2;
    }
    return true;
}

}  // namespace

DiskNameText decodeDiskName(std::string_view name)
{
    const std::string_view bytes = name.substr(0, name.find('\0'));
    if (isPrintableAscii(bytes)) {
        return {DiskNameText::Reading::PlainAscii, std::string(bytes)};
    }
    DiskNameText decoded{DiskNameText::Reading::ShiftJis, {}};
    if (!hasCp932Shape(bytes) || !cp932ToUtf8(bytes, decoded.text)) {
        return {DiskNameText::Reading::RawBytes, {}};
    }
    return decoded;
}
