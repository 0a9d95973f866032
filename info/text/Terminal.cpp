/*
 * Asks the operating system whether a stream is a terminal and how wide it is, with one branch for
 * Windows and one for POSIX.
 */
#include "info/text/Terminal.h"

#ifdef _WIN32
#include <io.h>
#include "d88/WindowsApi.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

bool isTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

std::size_t terminalColumns(std::FILE* stream)
{
#ifdef _WIN32
    // cppcheck-suppress cstyleCast ; _get_osfhandle gives a handle as an integer
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(console, &info) == 0) {
        return 0;
    }
    // Both edges are inclusive, hence the 1: Left 0 and Right 79 make 80 columns. The visible
    // window is measured, not the screen buffer, which can be wider.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 0;
#else
    winsize size = {};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
#endif
}
