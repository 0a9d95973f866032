#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "InfoProgram.h"

int main(int argc, char* argv[])
{
#ifdef _WIN32
    // The same bytes on every system: no CR before LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    return runInfo(argc, argv);
}
