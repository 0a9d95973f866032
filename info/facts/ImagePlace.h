#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "info/text/MemberName.h"

// Where the report's image is: a file, or a member of an archive file; or,
// for a report that it cannot be read, an archive whose directory cannot be.
struct ImagePlace {
    // The image's file, or the archive that holds it: the bytes the user
    // gave, the names found joined to them.
    std::string path;
    bool archive = false;
    // The member that is the image, with the size its directory gives.
    std::optional<MemberName> member;
    std::uint64_t memberSize = 0;
};
