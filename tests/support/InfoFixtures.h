#pragma once

#include <string>

#include "tests/support/ImageBuilder.h"

// The small things d88info's tests put in their folders and archives, and
// how d88info names a member.

// A Disk B with only its boot sector.
inline Bytes diskB(const std::string& name = "DISK B") { return DiskBuilder().name(name).bootSector(0x7F).build(); }

// A text file's bytes.
inline Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A member's place as d88info writes it: the archive's path, then the
// member's name.
inline std::string memberOf(const std::string& archive, const std::string& member)
{
    return archive + " (member " + member + ")";
}
