#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "d88/ByteSource.h"

// One archive format: how its bytes tell it, the endings of its names, and
// how a reader of it is made. Its reader's open finds an archive of it
// after a prefix where foundAfterPrefix does.
struct ArchiveFormat {
    const char* name;
    // Endings in lower case; a name's are compared in any case.
    std::vector<std::string_view> endings;
    // Whether the source starts as an archive of this format does.
    bool (*startsAs)(ByteSource& source);
    // Whether an archive of this format stands after other bytes (a
    // self-extracting program's).
    bool (*foundAfterPrefix)(ByteSource& source);
    std::unique_ptr<Archive> (*makeReader)();
};

// The formats, in the order their first bytes are tried: a signature
// first (ZIP), then distinctive fields that check (LZH).
const std::vector<ArchiveFormat>& archiveFormats();

// The format whose ending the name has, in any case (ASCII only, whatever
// the locale), or nullptr.
const ArchiveFormat* formatOfName(std::string_view name);
