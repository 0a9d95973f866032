// Prints the version resource of the Windows program named on the command
// line as Windows itself reads it (GetFileVersionInfoW, VerQueryValueW), the
// way Explorer's Properties show it: the fixed file and product versions,
// then the strings of the resource's first translation, one per line, in
// UTF-8. The status is 1 when the program has no version resource or a string
// is missing.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* stringNames[] = {L"FileDescription", L"FileVersion",      L"InternalName", L"LegalCopyright",
                                          L"OriginalFilename", L"ProductName", L"ProductVersion"};

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], size, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size - 1));
    return bytes;
}

void printVersion(const char* label, DWORD high, DWORD low)
{
    std::printf("%s %u.%u.%u.%u\n", label, static_cast<unsigned>(HIWORD(high)), static_cast<unsigned>(LOWORD(high)),
                static_cast<unsigned>(HIWORD(low)), static_cast<unsigned>(LOWORD(low)));
}

bool printResource(const wchar_t* path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) {
        std::printf("no version resource\n");
        return false;
    }
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(path, 0, size, info.data())) {
        std::printf("the version resource cannot be read\n");
        return false;
    }

    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        std::printf("no fixed file information\n");
        return false;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    printVersion("fixed file version", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    printVersion("fixed product version", fixed->dwProductVersionMS, fixed->dwProductVersionLS);

    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
        std::printf("no translation\n");
        return false;
    }
    const auto* translation = static_cast<const WORD*>(value);
    std::printf("translation %04x %04x\n", static_cast<unsigned>(translation[0]),
                static_cast<unsigned>(translation[1]));

    bool complete = true;
    for (const wchar_t* name : stringNames) {
        wchar_t query[96];
        std::swprintf(query, sizeof query / sizeof query[0], L"\\StringFileInfo\\%04x%04x\\%ls",
                      static_cast<unsigned>(translation[0]), static_cast<unsigned>(translation[1]), name);
        if (VerQueryValueW(info.data(), query, &value, &length) && length > 0) {
            std::printf("%s: %s\n", utf8(name).c_str(), utf8(static_cast<const wchar_t*>(value)).c_str());
        } else {
            std::printf("%s missing\n", utf8(name).c_str());
            complete = false;
        }
    }
    return complete;
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    // LF line ends, as the scripts that read this expect.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::printf("Usage: version_query PROGRAM.exe\n");
        return 2;
    }
    return printResource(argv[1]) ? 0 : 1;
}
