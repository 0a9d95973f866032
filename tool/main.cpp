/*
 * Runs the program with byte-exact console streams.
 */
#include "rules/Console.h"
#include "tool/Program.h"

int main(int argc, char* argv[])
{
    // Comes before any output, or Windows would expand LF.
    useBinaryConsole();
    return runProgram(argc, argv);
}
