#pragma once

#include <cstdint>

// One run of sectors to cut: its first track index and sector number, and the
// number of bytes. A sector of 0 ends a table of entries.
struct ExtractEntry {
    std::int32_t track;
    std::int32_t sector;
    std::int32_t length;
};
