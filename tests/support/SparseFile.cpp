#include "tests/support/SparseFile.h"

#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#endif

namespace {

constexpr std::int64_t probeHole = std::int64_t{16} << 20;
constexpr std::int64_t mostAllocated = std::int64_t{1} << 20;

// Marks the file sparse where the system asks for it (NTFS), and tells how
// many bytes of it are allocated, or -1 when that cannot be told.
#ifdef _WIN32
bool markSparse(const std::filesystem::path& path)
{
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD returned = 0;
    const BOOL marked = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    CloseHandle(file);
    return marked != 0;
}

// The allocation of the open file, not GetCompressedFileSizeW, which wine
// answers with the file's length.
std::int64_t allocatedBytes(const std::filesystem::path& path)
{
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    FILE_STANDARD_INFO info{};
    const BOOL got = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
    CloseHandle(file);
    return got != 0 ? static_cast<std::int64_t>(info.AllocationSize.QuadPart) : -1;
}
#else
// Elsewhere a file keeps its holes wherever the file system can.
bool markSparse(const std::filesystem::path& /*path*/) { return true; }

std::int64_t allocatedBytes(const std::filesystem::path& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(status.st_blocks) * 512;
}
#endif

bool writePieces(const std::filesystem::path& path, const std::vector<FilePiece>& pieces)
{
    std::fstream stream(path, std::ios::binary | std::ios::in | std::ios::out);
    for (const FilePiece& piece : pieces) {
        stream.seekp(piece.first);
        stream.write(reinterpret_cast<const char*>(piece.second.data()),
                     static_cast<std::streamsize>(piece.second.size()));
    }
    return stream.good();
}

}  // namespace

bool writeSparseFile(const std::filesystem::path& path, const std::vector<FilePiece>& pieces)
{
    writeFile(path, {});
    // One byte behind a hole of 16 MiB shows whether holes stay holes.
    if (!markSparse(path) || !writePieces(path, {{probeHole, Bytes{1}}})) {
        std::filesystem::remove(path);
        return false;
    }
    const std::int64_t probed = allocatedBytes(path);
    std::error_code ignored;
    std::filesystem::resize_file(path, 0, ignored);
    if (probed < 0 || probed > mostAllocated || ignored) {
        std::filesystem::remove(path);
        return false;
    }
    return writePieces(path, pieces);
}
