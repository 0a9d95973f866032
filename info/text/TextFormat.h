#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Appends printf's formatting of at least one value to out (a text without
// values is appended as it is, so that no format string is made of data).
// Most texts fit a small buffer on the stack; a longer one is formatted
// again where it goes. False when printf cannot format it: then nothing is
// appended.
template <typename First, typename... Rest>
bool appendFormat(std::string& out, const char* format, First first, Rest... rest)
{
    char small[256];
    const int length = std::snprintf(small, sizeof small, format, first, rest...);
    if (length < 0) {
        return false;
    }
    const auto size = static_cast<std::size_t>(length);
    if (size < sizeof small) {
        out.append(small, size);
        return true;
    }
    const std::size_t at = out.size();
    out.resize(at + size + 1);
    (void)std::snprintf(&out[at], size + 1, format, first, rest...);
    out.resize(at + size);
    return true;
}
