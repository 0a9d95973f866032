#pragma once

#include <cstdint>

#include "CutRequest.h"
#include "ExtractEntry.h"

// Where the files of Disk A lie: DRIVER on its own, then MUS00 to MUS04, one
// row each, ended by a row whose sector is 0. All sectors are 256 bytes (N 1).
constexpr std::int32_t cutSizeCode = 1;
constexpr const char* driverFileName = "DRIVER";
constexpr ExtractEntry driverEntry = {28, 7, 2560};
constexpr const char* musNamePattern = "MUS%02d";
constexpr int musTableRows = 6;
extern const ExtractEntry musTable[musTableRows];

// The cuts of a Disk A in the order they are made, DRIVER first, then one
// for each row of musTable up to its end row. The result is their number.
constexpr int maxDiskACuts = 1 + musTableRows;
std::int32_t listDiskACuts(CutRequest (&cuts)[maxDiskACuts]);

// Reads skip + length bytes from the run that starts at the given sector and
// writes the last length of them to fileName. True when the file was opened.
bool cutFile(const char* fileName, std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
             std::int32_t n, std::int32_t skip, std::int32_t length);

// Cuts DRIVER and MUS00 to MUS04 from the current disk.
void cutDiskA();
