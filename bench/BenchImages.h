#pragma once

#include <cstdint>

#include "tests/support/ImageBuilder.h"

// The images both benchmarks run on, made with the tests' image builder.

// A Disk A whose tracks 0 to tracks - 1 are all full, in the ideal layout
// (IdealLayout.h): 80 tracks make a full 2D disk, 154 a full 2DD disk.
// Every sector holds sectorPattern with the given mark, the boot sector
// starts with 0xF3.
Bytes fullDiskA(int tracks, char mark = 'T');

// A full 2HD disk of 1.2 MB, 154 tracks of eight 1,024-byte sectors, whose
// 256-byte boot sector marks neither Disk A nor Disk B: nothing is cut.
Bytes full2hdDisk();

// The sizes of what fullDiskA and full2hdDisk make.
constexpr std::int32_t diskATracks2d = 80;
constexpr std::int32_t diskATracks2dd = 154;
