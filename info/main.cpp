#include "BinaryConsole.h"
#include "InfoProgram.h"

int main(int argc, char* argv[])
{
    useBinaryConsole();
    return runInfo(argc, argv);
}
