#pragma once

#include <cstdint>


// One run of sectors to cut: its first track index and sector number, and the
// number of bytes. A sector of 0 ends a table of entries.
struct ExtractEntry {
    std::int32_t track;
    std::int32_t sector;
    std::int32_t length;
};

// One cut: the output file's name, the run's first sector (track index and
// identification), and the bytes of the run skipped and written. These are
// the arguments of d88cut's cutFile, in its order.
struct CutRequest {
    char fileName[16];
    std::int32_t track;
    std::int32_t c;
    std::int32_t h;
    std::int32_t r;
    std::int32_t n;
    std::int32_t skip;
    std::int32_t length;
};

// Every run of a cut is read into a buffer of this many bytes: d88cut's
// transferBuffer, and d88info's own, so that any run d88cut reads fits it.
constexpr std::int32_t transferBufferSize = 0x50000;

// Where the files of Disk A lie: DRIVER on its own, then MUS00 to MUS04, one
// row each, ended by a row whose sector is 0. All sectors are 256 bytes (N 1).
constexpr std::int32_t cutSizeCode = 1;
constexpr const char* driverFileName = "DRIVER";
constexpr ExtractEntry driverEntry = {28, 7, 2560};
constexpr const char* musNamePattern = "MUS%02d";
constexpr int musTableRows = 6;
extern const ExtractEntry musTable[musTableRows];

// The cuts of a Disk A in the order they are made, DRIVER first, then one
// for each row of musTable up to its end row. The result is their number.
constexpr int maxDiskACuts = 1 + musTableRows;
std::int32_t listDiskACuts(CutRequest (&cuts)[maxDiskACuts]);
