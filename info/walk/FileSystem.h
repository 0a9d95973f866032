#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// What tells one folder from every other on the system, however it is
// reached (a link, a bind mount, a junction): on POSIX its device and
// inode, on Windows its volume's serial number and its file index.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const FolderId& other) const { return volume == other.volume && file == other.file; }
};

// The walk's questions to the file system, as results: paths are UTF-8 text
// in d88info (the bytes the user gave on POSIX), and a name that does not
// convert is a result, never an exception.

// The system's form of a path: its bytes on POSIX, UTF-16 on Windows.
// False when the path is no valid UTF-8 on Windows.
bool nativePath(const std::string& path, std::filesystem::path& native);

// A name the system gave, as d88info's text (see pathText). False when it
// does not convert (on Windows, a name of UTF-16 that is not valid, such as
// a lone surrogate); text then holds it with such a surrogate as the bytes
// pathText gives it, for the printing to escape.
bool textOf(const std::filesystem::path& name, std::string& text);

// The identity of the folder at path, following links. False when it
// cannot be told.
bool folderIdOf(const std::filesystem::path& native, FolderId& id);

// True on Windows for a folder that is a reparse point (a junction, a
// folder link, a mount point): a walk does not enter it, as it does not
// follow a link to a folder on POSIX. Always false elsewhere.
bool isReparsePoint(const std::filesystem::path& native);

// True for the error of a path that the system refuses as too long;
// errno's ENAMETOOLONG is told apart by its own name.
bool isPathTooLong(const std::error_code& error);

// A path the system gave (a folder's entry), in its long form on Windows
// when it is past MAX_PATH, as nativePath gives it; the same elsewhere.
std::filesystem::path longForm(const std::filesystem::path& native);

// True on Windows for a path past MAX_PATH, which nativePath gave in its
// long form ("\\?\"): the C runtime's folder listing that std::filesystem
// uses refuses it, and such a folder is listed by listLongFolder. Always
// false elsewhere.
bool isPastPathLimit(const std::filesystem::path& native);

// An entry of a folder listed by listLongFolder, with what the listing
// tells of it.
struct LongEntry {
    std::filesystem::path name;
    bool folder = false;
    // A reparse point: a junction, a folder link or a file link.
    bool link = false;
};

// On Windows, the entries of a folder whose path is in its long form, with
// the system's own listing (FindFirstFileW), "." and ".." left out; false
// with the error when it cannot be listed. Elsewhere it lists nothing.
bool listLongFolder(const std::filesystem::path& native, std::vector<LongEntry>& entries, std::error_code& error);
