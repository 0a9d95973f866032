#pragma once

#include <filesystem>
#include <string>

// A path as the bytes d88info prints, without the conversion of u8string(),
// which throws on a name it cannot convert. On Windows: the UTF-8 of the
// path's UTF-16 form, where an unpaired surrogate (NTFS allows one) becomes
// the three bytes it would have in UTF-8 if that allowed it; they are not
// valid UTF-8, so the printing escapes them as it escapes any such bytes.
// Elsewhere: the path's bytes as they are, valid UTF-8 or not, for the
// printing to escape.
std::string pathText(const std::filesystem::path& path) noexcept;
