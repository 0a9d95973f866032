#pragma once

#include <cstdint>

#include "d88/ReadOutcome.h"

class D88Image;

// What the disk loop makes of a disk, by its boot sector.
enum class DiskKind {
    noBootSector,  // no sector C 0 H 0 R 1 N 1 with data in track 0, or its
                   // read refused: passed over
    passedOver,    // a boot sector whose first byte marks neither disk
    diskA,         // first byte 0xF3: its files are cut
    diskB,         // first byte 0x7F: only reported
};

constexpr std::uint8_t diskABootByte = 0xF3;
constexpr std::uint8_t diskBBootByte = 0x7F;
constexpr std::int32_t bootSectorSize = 256;
// Every run on a disk steps through sectors R 1 to 16 of a track, then on
// to R 1 of the next track.
constexpr std::int32_t runFirstSector = 1;
constexpr std::int32_t runLastSector = 16;

// Selects disk index of the image, sets the sector range that every run on
// it follows (runFirstSector to runLastSector), reads its boot sector into
// the start of buffer (at least bootSectorSize bytes) and tells what the
// disk is. Unless the result is noBootSector, buffer[0] is the boot
// sector's first byte.
DiskKind recogniseDisk(D88Image& image, std::int32_t index, std::uint8_t* buffer);
// The same, with how the boot sector's read went: for noBootSector, why it
// gave nothing.
DiskKind recogniseDisk(D88Image& image, std::int32_t index, std::uint8_t* buffer, ReadOutcome& boot);
