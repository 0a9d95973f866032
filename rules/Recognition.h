#pragma once

#include <cstdint>

#include "d88/D88Image.h"
#include "rules/DiskKind.h"

constexpr std::uint8_t diskABootByte = 0xF3;
constexpr std::uint8_t diskBBootByte = 0x7F;
constexpr std::int32_t bootSectorSize = 256;

// Selects disk index of the image, sets the sector range that every run on
// it follows (1 to 16), reads its boot sector into the start of buffer (at
// least bootSectorSize bytes) and tells what the disk is. Unless the result
// is noBootSector, buffer[0] is the boot sector's first byte.
DiskKind recogniseDisk(D88Image& image, std::int32_t index, std::uint8_t* buffer);
