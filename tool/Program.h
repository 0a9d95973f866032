#pragma once

#include <cstdint>

#include "d88/D88Image.h"
#include "rules/CutTable.h"

// The program-wide objects: the one image that every read goes through, and
// the buffer that every sector read lands in.
extern D88Image image;
extern std::uint8_t transferBuffer[transferBufferSize];

// The body of the entry function: checks the command line, walks the disks of
// the image and cuts every Disk A. The result is the exit status.
int runProgram(int argc, char* argv[]);
