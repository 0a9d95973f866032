#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "Program.h"

int main(int argc, char* argv[])
{
#ifdef _WIN32
    // The console texts are exact bytes: no CR before LF, no code-page
    // conversion.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    return runProgram(argc, argv);
}
