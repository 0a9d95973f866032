#pragma once

#include <cstdint>

// Reads skip + length bytes from the run that starts at the given sector and
// writes the last length of them to fileName, in the place OutputPlace
// chooses (an older file of that name is replaced only by a whole file).
// True when the file was written whole; false when the run's first sector
// cannot be read (nothing is printed) or the file cannot be opened, written,
// flushed, closed or put in its place (counted in unwrittenFiles and reported
// on standard error). The arguments are a CutRequest's fields, in their
// order.
bool cutFile(const char* fileName, std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
             std::int32_t n, std::int32_t skip, std::int32_t length);

// Cuts DRIVER and MUS00 to MUS04 from the current disk.
void cutDiskA();

// The output files of this run that were announced but not written whole;
// any of them makes the exit status 1.
extern std::int32_t unwrittenFiles;

// The one line on standard error for an output that was not written, with
// the system's reason when there is one (error is an errno value, or 0).
void reportNotWritten(const char* what, int error);
