#pragma once

#include <cstdint>

// Reads skip + length bytes from the run that starts at the given sector and
// writes the last length of them to fileName. True when the file was opened.
// The arguments are a CutRequest's fields, in their order.
bool cutFile(const char* fileName, std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
             std::int32_t n, std::int32_t skip, std::int32_t length);

// Cuts DRIVER and MUS00 to MUS04 from the current disk.
void cutDiskA();
