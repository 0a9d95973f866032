#pragma once

#include <cstdint>

// Reads skip + length bytes of the run from the given sector (a CutRequest's
// fields, in order) and writes the last length of them to fileName through
// OutputPlace. False when the run's first sector cannot be read (silently),
// or when the file is not written whole and put in place (counted in
// unwrittenFiles and reported on standard error).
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
