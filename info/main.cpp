/*
 * Calls useBinaryConsole before runInfo, whose result becomes the exit status.
 */
#include "info/InfoProgram.h"
#include "rules/Console.h"

int main(int argc, char* argv[])
{
    useBinaryConsole();
    return runInfo(argc, argv);
}
