/*
 * Sends UTF-16 units to a Windows console in chunks that fit a local buffer. The constructor
 * stores a handle only if the stream is a console, and a null handle makes write fail at once.
 * Elsewhere the handle stays null.
 */
#include "info/text/WindowsConsole.h"

#ifdef _WIN32
#include <io.h>
#include "d88/WindowsApi.h"

#include <algorithm>

WindowsConsole::WindowsConsole(std::FILE* stream)
{
    auto* const streamHandle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (streamHandle != INVALID_HANDLE_VALUE && GetConsoleMode(streamHandle, &mode) != 0) {
        handle = streamHandle;
    }
}

bool WindowsConsole::write(const char16_t* units, std::size_t count)
{
    if (handle == nullptr) {
        return false;
    }
    // WriteConsoleW takes wchar_t, which is UTF-16 here; the units are
    // copied over rather than their pointer cast.
    wchar_t wide[512];
    while (count > 0) {
        const std::size_t chunk = std::min(count, sizeof wide / sizeof wide[0]);
        std::copy(units, units + chunk, wide);
        DWORD done = 0;
        // The console may accept fewer units than offered, so the next call resumes after those it
        // took.
        for (DWORD at = 0; at < chunk; at += done) {
            // Success with nothing written counts as failure too, since at would stop advancing
            // and the loop would never end.
            if (WriteConsoleW(static_cast<HANDLE>(handle), wide + at, static_cast<DWORD>(chunk) - at, &done,
                              nullptr) == 0 ||
                done == 0) {
                return false;
            }
        }
        units += chunk;
        count -= chunk;
    }
    return true;
}

#else

WindowsConsole::WindowsConsole(std::FILE* /*stream*/) {}

bool WindowsConsole::write(const char16_t* /*units*/, std::size_t /*count*/) { return false; }

#endif
