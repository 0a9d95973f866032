#include "info/text/DisplayWidth.h"

#include "info/text/Utf8Char.h"

namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// The characters of East Asian Width W (wide) and F (fullwidth), Unicode 14,
// in order; neighbouring ranges are joined across unassigned code points,
// and the unassigned rest of the CJK ideograph planes is wide, as its
// default is.
constexpr CodeRange wideRanges[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3},
    {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA},
    {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B},
    {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x2E80, 0x303E},
    {0x3041, 0x3247}, {0x3250, 0x4DBF}, {0x4E00, 0xA4C6}, {0xA960, 0xA97C}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE10, 0xFE19}, {0xFE30, 0xFE6B}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x18D08}, {0x1AFF0, 0x1B2FB},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F265},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
    {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7F0},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAF6}, {0x20000, 0x3FFFD},
};

// Marks drawn on the character before them, and the zero width spaces,
// joiners and variation selectors: the combining marks of Latin, Greek and
// Cyrillic text, the combining sound marks of kana, and those of symbols.
constexpr CodeRange zeroWidthRanges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
};

template <std::size_t size>
bool isIn(const CodeRange (&ranges)[size], char32_t codePoint)
{
    std::size_t low = 0;
    std::size_t high = size;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (codePoint < ranges[middle].first) {
            high = middle;
        } else if (codePoint > ranges[middle].last) {
            low = middle + 1;
        } else {
            return true;
        }
    }
    return false;
}

// The columns of the character at the start of text, and its length.
std::size_t columnsAt(std::string_view text, std::size_t& length)
{
    // Every ASCII character is one column: no range above holds one.
    if (static_cast<unsigned char>(text[0]) < 0x80) {
        length = 1;
        return 1;
    }
    const Utf8Char next = utf8CharAt(text);
    length = next.length;
    return next.kind == Utf8Char::Kind::Whole ? columnsOf(next.codePoint) : 1;
}

}  // namespace

std::size_t columnsOf(char32_t codePoint)
{
    if (isIn(zeroWidthRanges, codePoint)) {
        return 0;
    }
    return isIn(wideRanges, codePoint) ? 2 : 1;
}

std::size_t displayWidth(std::string_view text)
{
    std::size_t columns = 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); i += length) {
        columns += columnsAt(text.substr(i), length);
    }
    return columns;
}

std::size_t bytesWithin(std::string_view text, std::size_t columns)
{
    std::size_t used = 0;
    std::size_t length = 0;
    std::size_t i = 0;
    for (; i < text.size(); i += length) {
        const std::size_t next = columnsAt(text.substr(i), length);
        if (used + next > columns) {
            break;
        }
        used += next;
    }
    return i;
}

std::string cutToColumns(std::string_view text, std::size_t columns)
{
    return std::string(text.substr(0, bytesWithin(text, columns)));
}

std::string padToColumns(std::string_view text, std::size_t columns)
{
    std::string out = cutToColumns(text, columns);
    out.append(columns - displayWidth(out), ' ');
    return out;
}
