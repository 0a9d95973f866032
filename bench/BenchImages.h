#pragma once

#include <cstdint>

#include "tests/support/ImageBuilder.h"

// The images both benchmarks run on, made with the tests' image builder.

// A Disk A whose tracks 0 to tracks - 1 are all full, in the ideal layout
// (IdealLayout.h): 80 tracks make a full 2D disk, 154 a full 2DD disk.
// Every sector holds sectorPattern with the given mark, the boot sector
// starts with 0xF3.
Bytes fullDiskA(int tracks, char mark = 'T');

// A disk with every track full, tracks sectors of size code sizeCode on
// each, whose 256-byte boot sector (R 1 of track 0) marks neither Disk A nor
// Disk B: nothing is cut. A full 2HD disk of 1.2 MB is 154 tracks of eight
// 1,024-byte sectors; one of 1.44 MB, 160 tracks of eighteen 512-byte ones.
Bytes fullOtherDisk(int tracks, int perTrack, int sizeCode);

// The track counts of a full 2D and a full 2DD Disk A.
constexpr std::int32_t diskATracks2d = 80;
constexpr std::int32_t diskATracks2dd = 154;
