#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "info/dat/DatList.h"

// A list of known dumps read from its file, or why it could not be: the
// reason, and where in the file the reading stopped, its line and column
// (both from 1; 0 when the file as a whole could not be read, as when it
// is missing), so that one bad list is told of and the others still used.
struct DatRead {
    std::string path;
    std::optional<DatList> list;
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::string reason;

    explicit operator bool() const { return list.has_value(); }
};

// One field of a file's record as every format names it (name, size,
// crc, sha1, md5) into entry; any other field is left alone. False, with
// the reason, for a value that is not what its field holds: a size of
// decimal digits, hashes of hexadecimal digits in either case.
bool readRomField(DatEntry& entry, const std::string& field, const std::string& value, std::string& reason);
