#pragma once

#include <cstdint>

#include "d88/D88Image.h"

// Prints, for the current disk, each cut of a Disk A in the order d88cut
// makes them: complete, not cut because its first sector cannot be read, or
// where its run ends early. The disk must have been recognised as Disk A, so
// that its sector range is the one d88cut reads it with. The runs are read
// into buffer, of readBufferSize bytes.
void reportCuts(D88Image& reader, std::uint8_t* buffer);
