#pragma once

#include <cstdint>
#include <string>

#include "D88Image.h"
#include "SectorPosition.h"

// Small pieces of text shared by the parts of the report.

// The disk name as printable ASCII: a backslash, a double quote and every
// byte outside 0x20 to 0x7E as an escape (\\, \", \xNN).
std::string printableName(const char* name);

// "C 15 H 1 R 1 N 1"
std::string identification(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n);

// Why readSector finds no maximum bytes at this place of the current disk:
// the track is outside the table, absent or outside the disk, the sector is
// not found, or it holds fewer bytes. The sector is read once more to tell.
std::string whyUnreadable(D88Image& reader, SectorPosition at, std::int32_t n, std::int32_t maximum);
