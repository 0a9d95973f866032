#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Archives of many small members, each its size of zeros compressed (ZIP:
// deflated; LZH: -lh5-) and named member-000000.d88 on, written to the file
// a member at a time: an archive of 200,000 members costs the test that
// writes it one member's bytes (and, for a ZIP archive, the directory).
// Throws when the file cannot be written.
void writeZipOfZeros(const std::filesystem::path& path, std::size_t count, std::size_t memberSize);
void writeLzhOfZeros(const std::filesystem::path& path, std::size_t count, std::size_t memberSize);

// The name of member index of those archives.
std::string zerosMemberName(std::size_t index);
