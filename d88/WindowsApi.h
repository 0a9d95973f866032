#pragma once

// The Windows API as every file of ours takes it: without the rarely used
// parts, and without the min and max macros, which break std::min and
// std::max.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

// The form of a path that the wide file calls take past MAX_PATH: made
// whole by the system, then "\\?\" before it ("\\?\UNC\" for a share).
// A path whose whole form is short enough keeps its own form, so that it
// reads as the user gave it; so does one the system cannot make whole.
inline std::wstring longPathForm(const std::wstring& path)
{
    // A folder's path must leave room for a file name of 8.3 in MAX_PATH.
    constexpr DWORD folderLimit = MAX_PATH - 12;
    if (path.empty() || path.rfind(L"\\\\?\\", 0) == 0) {
        return path;
    }
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0 || size <= folderLimit) {
        return path;
    }
    std::wstring whole(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, whole.data(), nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    whole.resize(length);
    if (whole.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + whole.substr(2);
    }
    return L"\\\\?\\" + whole;
}
#endif
