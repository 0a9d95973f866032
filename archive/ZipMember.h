#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One entry of an archive's central directory, as the directory gives it:
// the directory is the authority on every field, the local header only says
// where the data starts. Sizes and the offset are the ZIP64 ones where the
// entry has them.
struct ZipMember {
    // The name field's bytes as they are, a NUL or "../" included. Never a
    // path on this machine.
    std::string rawName;
    // General-purpose bit 11: rawName is UTF-8.
    bool utf8Flag = false;
    // The UTF-8 name of an Info-ZIP Unicode Path extra field (0x7075) whose
    // CRC-32 of the name field matches rawName.
    std::optional<std::string> unicodePath;

    std::uint16_t flags = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflate
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;

    // Bit 0 (traditional or any other encryption) or bit 6 (strong encryption).
    bool encrypted() const { return (flags & 0x0041U) != 0; }
    // Bit 3: the CRC and sizes follow the data in a data descriptor.
    bool hasDataDescriptor() const { return (flags & 0x0008U) != 0; }
};
