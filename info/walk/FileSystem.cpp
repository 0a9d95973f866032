/*
 * Answers questions about paths and folders with one set of functions for Windows and another for
 * other systems, chosen at compile time by _WIN32. On Windows, text becomes UTF-16 in nativePath,
 * which also lengthens long paths. isPastPathLimit later recognises that form by its prefix, and
 * listLongFolder lists such a folder through the Win32 search calls. Elsewhere paths pass through
 * unchanged, and the long-path functions do nothing. Failures come back as false, with an error
 * code from listLongFolder alone.
 */
#include "info/walk/FileSystem.h"

#include "info/text/PathText.h"
#include "info/text/Utf8Char.h"

#ifdef _WIN32
#include "d88/WindowsApi.h"
#else
#include <sys/stat.h>
#endif

#ifdef _WIN32

namespace {

// Converts with the system's own converter, which reports what it cannot
// convert instead of throwing as the std::filesystem conversions do.
bool toWide(const std::string& text, std::wstring& wide)
{
    wide.clear();
    // The converter returns 0 for an empty input, which the length test below would take for a
    // failure.
    if (text.empty()) {
        return true;
    }
    const int size = static_cast<int>(text.size());
    // Without a buffer this call only measures. The flag makes malformed UTF-8 fail with 0 instead
    // of being replaced by substitute characters.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) == length;
}

}  // namespace

bool nativePath(const std::string& path, std::filesystem::path& native)
{
    std::wstring wide;
    if (!toWide(path, wide)) {
        return false;
    }
    // A drive alone ("D:") is its current folder, which the C runtime's
    // look at a path does not find under that name.
    if (wide.size() == 2 && wide[1] == L':') {
        wide += L'.';
    }
    // Past MAX_PATH, in the form the wide calls take at any length.
    native = std::filesystem::path(longPathForm(wide));
    return true;
}

bool textOf(const std::filesystem::path& name, std::string& text)
{
    // An unpaired surrogate comes out as bytes that are no UTF-8.
    text = pathText(name);
    return isValidUtf8(text);
}

bool folderIdOf(const std::filesystem::path& native, FolderId& id)
{
    // A folder opens only with backup semantics; reading its attributes
    // needs no access right.
    const HANDLE folder = CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    // The result is kept so that the handle is closed on both outcomes before returning.
    const bool told = GetFileInformationByHandle(folder, &information) != 0;
    CloseHandle(folder);
    if (!told) {
        return false;
    }
    id.volume = information.dwVolumeSerialNumber;
    // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. High 1 and low 2 give 4294967298.
    id.file = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

bool isPathTooLong(const std::error_code& error)
{
    // The category is compared first because the same number in another category, such as an errno
    // value, means a different error.
    return error.category() == std::system_category() &&
           (error.value() == ERROR_FILENAME_EXCED_RANGE || error.value() == ERROR_BUFFER_OVERFLOW);
}

std::filesystem::path longForm(const std::filesystem::path& native)
{
    return std::filesystem::path(longPathForm(native.native()));
}

// Searching backwards from position 0 tests only the start of the path, so this is a prefix check.
bool isPastPathLimit(const std::filesystem::path& native) { return native.native().rfind(L"\\\\?\\", 0) == 0; }

bool listLongFolder(const std::filesystem::path& native, std::vector<LongEntry>& entries, std::error_code& error)
{
    entries.clear();
    std::wstring pattern = native.native();
    // The search needs a pattern, not a folder: C:\disks becomes C:\disks\*, and a path already
    // ending in a backslash gets no second one.
    if (pattern.empty() || pattern.back() != L'\\') {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE listing = FindFirstFileW(pattern.c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return false;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        LongEntry entry;
        entry.name = std::filesystem::path(name);
        entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(entry);
    } while (FindNextFileW(listing, &found) != 0);
    // Read before FindClose, which may overwrite the thread's last error. Running out of entries
    // is the normal end; after any other error, entries still holds those found so far.
    const DWORD last = GetLastError();
    FindClose(listing);
    if (last != ERROR_NO_MORE_FILES) {
        error = std::error_code(static_cast<int>(last), std::system_category());
        return false;
    }
    return true;
}

bool isReparsePoint(const std::filesystem::path& native)
{
    const DWORD attributes = GetFileAttributesW(native.c_str());
    // The failure value has every bit set, so without the first test a path that cannot be queried
    // would count as a reparse point.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

#else

bool nativePath(const std::string& path, std::filesystem::path& native)
{
    native = std::filesystem::path(path);
    return true;
}

bool textOf(const std::filesystem::path& name, std::string& text)
{
    text = pathText(name);
    return true;
}

bool folderIdOf(const std::filesystem::path& native, FolderId& id)
{
    struct stat status = {};
    // stat follows links where lstat would not, so a link and its target get the same id.
    if (stat(native.c_str(), &status) != 0) {
        return false;
    }
    id.volume = static_cast<std::uint64_t>(status.st_dev);
    id.file = static_cast<std::uint64_t>(status.st_ino);
    return true;
}

bool isPathTooLong(const std::error_code& /*error*/) { return false; }

std::filesystem::path longForm(const std::filesystem::path& native) { return native; }

bool isPastPathLimit(const std::filesystem::path& /*native*/) { return false; }

bool listLongFolder(const std::filesystem::path& /*native*/, std::vector<LongEntry>& entries,
                    std::error_code& /*error*/)
{
    // Clearing keeps entries of an earlier listing from being taken for this folder's.
    entries.clear();
    return true;
}

bool isReparsePoint(const std::filesystem::path& /*native*/) { return false; }

#endif
