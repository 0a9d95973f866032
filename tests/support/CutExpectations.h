#pragma once

#include <map>
#include <string>

#include "tests/support/ImageBuilder.h"

// What d88cut prints and writes, as exact bytes: its console texts and the
// six files of a complete Disk A built by diskA().

inline const Bytes openFailureText = {0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0,
                                      0x83, 0x49, 0x81, 0x5B, 0x83, 0x76, 0x83, 0x93, 0x82, 0xC5,
                                      0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, 0x2E, 0x0A};
inline const Bytes diskALine = {0x44, 0x69, 0x73, 0x6B, 0x20, 0x41, 0x82, 0xF0, 0x94, 0x46, 0x8E,
                                0xAF, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB5, 0x82, 0xBD, 0x2E, 0x0A};
inline const Bytes diskBLine = {0x44, 0x69, 0x73, 0x6B, 0x20, 0x42, 0x82, 0xF0, 0x94, 0x46, 0x8E,
                                0xAF, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB5, 0x82, 0xBD, 0x2E, 0x0A};

Bytes cutting(const std::string& name);

// The line on standard error for an output that was not written, with the
// system's reason (strerror's text).
Bytes notWritten(const std::string& name, const std::string& reason);

// The six cutting lines of a complete Disk A, in order.
inline const Bytes allSixCut = concat({cutting("DRIVER"), cutting("MUS00"), cutting("MUS01"), cutting("MUS02"),
                                       cutting("MUS03"), cutting("MUS04")});

// The six files of a complete Disk A and the sectors each one holds.
std::map<std::string, Bytes> diskAFiles(char mark = 'T');
