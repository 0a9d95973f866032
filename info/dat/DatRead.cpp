/*
 * Turns the text of one rom field into its value in a DatEntry, strictly: the whole text must be
 * digits of the right kind, and for hashes of the exact number. readRomField picks the parser by
 * the field's name and words the reason when that parser refuses.
 */
#include "info/dat/DatRead.h"

#include <limits>

namespace {

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// The length is checked first, so the loop never reads past the text. On false, bytes may be
// partly written.
bool parseHexDigits(const std::string& text, std::uint8_t* bytes, std::size_t count)
{
    if (text.size() != 2 * count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // The first digit is the high half: "1a" gives 1 << 4 | 10, which is 26.
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

bool parseCrc32(const std::string& text, std::uint32_t& crc32)
{
    std::uint8_t bytes[4];
    if (!parseHexDigits(text, bytes, sizeof bytes)) {
        return false;
    }
    crc32 = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    return true;
}

// Takes digits alone: a sign, a blank or an empty text is refused, leading zeros are not.
bool parseSize(const std::string& text, std::uint64_t& size)
{
    if (text.empty()) {
        return false;
    }
    std::uint64_t value = 0;
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return false;
        }
        const auto add = static_cast<std::uint64_t>(digit - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With value
        // 1844674407370955161, a further digit 5 gives exactly the largest 64-bit number and
        // passes; a 6 makes the limit 1844674407370955160 and is refused.
        if (value > (most - add) / 10) {
            return false;
        }
        value = value * 10 + add;
    }
    size = value;
    return true;
}

}  // namespace

bool readRomField(DatEntry& entry, const std::string& field, const std::string& value, std::string& reason)
{
    if (field == "name") {
        entry.file = value;
        return true;
    }
    // Stays true for a field that none of the branches knows, which is how such fields are passed
    // over.
    bool read = true;
    const char* holds = "";
    if (field == "size") {
        std::uint64_t size = 0;
        read = parseSize(value, size);
        // Set even when the parse failed, as are the hashes below, so an entry is to be used only
        // after a true return.
        entry.size = size;
        holds = "decimal digits";
    } else if (field == "crc") {
        std::uint32_t crc32 = 0;
        read = parseCrc32(value, crc32);
        entry.crc32 = crc32;
        holds = "8 hexadecimal digits";
    } else if (field == "sha1") {
        Sha1::Digest sha1 = {};
        read = parseHexDigits(value, sha1.data(), sha1.size());
        entry.sha1 = sha1;
        holds = "40 hexadecimal digits";
    } else if (field == "md5") {
        std::array<std::uint8_t, 16> md5 = {};
        read = parseHexDigits(value, md5.data(), md5.size());
        entry.md5 = md5;
        holds = "32 hexadecimal digits";
    }
    if (!read) {
        // The file's name is as read so far: it is empty here if the name field comes after the
        // bad one.
        reason = "the " + field + " '" + value + "' of '" + entry.file + "' is not " + holds;
    }
    return read;
}
