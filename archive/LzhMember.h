#pragma once

#include <cstdint>
#include <string>

// One member of an LZH archive, as its header gives it: the base header's
// fields, with the extended headers' name, folder and 64-bit sizes where
// the header has them.
struct LzhMember {
    // The folder part and the name joined, every path separator (LHA's own
    // 0xFF, and '\' where it is no second byte of a Shift_JIS character)
    // read as '/'; else the bytes as they are. Never a path on this machine.
    std::string rawName;
    // The method's five bytes: "-lh5-", "-lhd-".
    std::string method;
    int level = 0;
    std::uint8_t osId = 0;  // levels 1 and 2
    std::uint16_t crc16 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t originalSize = 0;
    // Where the header starts, and where its data does.
    std::uint64_t headerStart = 0;
    std::uint64_t dataStart = 0;

    bool folder() const { return method == "-lhd-"; }
};
