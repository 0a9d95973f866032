#pragma once

#include <cstddef>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// The console texts are exact bytes: on Windows, standard output and
// standard error are switched to binary, so no CR is put before LF and no
// code page converts them. Elsewhere the streams are bytes already.
inline void useBinaryConsole()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

// Writes a text constant as it stands, without its terminating zero; the
// texts hold Shift_JIS bytes that no format string should see.
template <std::size_t size>
void writeText(std::FILE* stream, const char (&text)[size])
{
    std::fwrite(text, 1, size - 1, stream);
}
