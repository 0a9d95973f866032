#include "BinaryConsole.h"
#include "Program.h"

int main(int argc, char* argv[])
{
    useBinaryConsole();
    return runProgram(argc, argv);
}
