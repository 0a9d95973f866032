#pragma once

#include <cstdint>

#include "tests/support/ImageBuilder.h"

// A Disk A whose tracks 28 to 32 all start at the disk's end, followed in the
// file by `stretch` bytes of sector headers without data: a first one that
// claims 2 sectors, then ones that claim 1, none with an identification a
// cut asks for. So no search there meets an ending condition: each goes on
// to the end of the file, or, with `lateSectors`, to the 80 sectors of
// tracks 28 to 32 (R 1 to 16, sectorPattern) that follow the stretch, where
// every chunk of every cut finds its sector late. stretch is a multiple of
// 16 and at least 704.
//
// The directory walk reads the first 688 bytes of the stretch as a second
// disk's header: the second header's data (672 zero bytes) makes its track
// table empty and its size 44 MiB, past the end of the file.
Bytes searchPastTrackEnd(std::int64_t stretch, bool lateSectors);

// The identification of the stretch's headers, that no cut asks for.
constexpr std::uint8_t strayId = 0xFE;
