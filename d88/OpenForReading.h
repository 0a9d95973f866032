#pragma once

#include <cstdio>

// Opens path for binary reading without waiting: a FIFO that no program
// writes, or a device, would keep a plain open waiting for ever.
// regularFile tells, from the open file itself,
// whether it is a regular file, so that a name replaced after someone looked
// at it cannot mislead the caller. Reads of a file that is not regular do
// not wait either. Null when the path cannot be opened.
std::FILE* openForReading(const char* path, bool& regularFile);
