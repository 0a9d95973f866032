/*
 * Turns a file system path into the bytes that get printed. On Windows the whole path goes through
 * one system conversion first. When that refuses it, or it is too long for the call's int lengths,
 * a slower loop encodes it unit by unit, so no name is rejected. On other systems the native bytes
 * are returned unchanged.
 */
#include "info/text/PathText.h"

#ifdef _WIN32
#include "d88/WindowsApi.h"

#include <climits>

namespace {

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool isHigh(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool isLow(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Unit by unit, for a name that holds an unpaired surrogate.
std::string withLoneSurrogates(const std::wstring& wide)
{
    std::string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const wchar_t unit = wide[i];
        if (isHigh(unit) && i + 1 < wide.size() && isLow(wide[i + 1])) {
            // Each half of the pair carries ten bits above 0x10000: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(wide[i + 1]) - 0xDC00));
            ++i;
        } else {
            // A lone surrogate takes the three-byte branch of appendUtf8, so D800 becomes ED A0
            // 80.
            appendUtf8(out, static_cast<char32_t>(unit));
        }
    }
    return out;
}

}  // namespace

std::string pathText(const std::filesystem::path& path) noexcept
{
    const std::wstring& wide = path.native();
    if (wide.empty()) {
        return {};
    }
    // The output buffer holds three bytes per unit and its size is passed as an int, so the
    // product must not exceed INT_MAX.
    if (wide.size() > INT_MAX / 3) {
        return withLoneSurrogates(wide);
    }
    // A unit of UTF-16 makes at most three bytes of UTF-8.
    std::string out(wide.size() * 3, '\0');
    // WC_ERR_INVALID_CHARS makes the call fail on an unpaired surrogate; without it the name would
    // silently come back with U+FFFD in it.
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                                            out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    if (written <= 0) {
        return withLoneSurrogates(wide);
    }
    out.resize(static_cast<std::size_t>(written));
    return out;
}

#else

std::string pathText(const std::filesystem::path& path) noexcept { return path.native(); }

#endif
