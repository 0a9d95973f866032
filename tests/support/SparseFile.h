#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "tests/support/ImageBuilder.h"

// A file of gigabytes of which only a few pieces are written: each piece at
// its position, the holes between them left unallocated. On a file system
// that cannot keep holes (or fills them with real zeros), nothing beyond a
// small probe is written and the result is false, so that a test skips
// rather than writing gigabytes.
using FilePiece = std::pair<std::int64_t, Bytes>;
bool writeSparseFile(const std::filesystem::path& path, const std::vector<FilePiece>& pieces);
