#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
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
