#pragma once

#include <cstdint>

#include "d88/SectorPosition.h"
#include "rules/CutRequest.h"
#include "rules/ExtractEntry.h"

// Every run of a cut is read into a buffer of this many bytes: d88cut's
// transferBuffer, and d88info's own, so that any run d88cut reads fits it.
constexpr std::int32_t transferBufferSize = 0x50000;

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

// Where the run of cut stopped when readRun completed `completed` bytes of
// it under the sector range firstSector to lastSector: the sector of the
// chunk that could not be read whole. Steps by readRun's own rule.
SectorPosition runStop(const CutRequest& cut, std::int32_t completed, std::int32_t firstSector,
                       std::int32_t lastSector);
