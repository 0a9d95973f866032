#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "1234 of 5678 images read, in FOLDER", fitted to a terminal of the given
// width (80 when it is 0) so that it never reaches the last column, where
// the terminal would wrap it and a carriage return would no longer lead
// back to its start: the folder loses its start first ("..." in its
// place), then the line its end. Control characters of the folder are
// shown as '?'. Padded with spaces to that width, so that it covers a
// longer line before it.
std::string progressLine(std::int64_t done, std::int64_t found, std::string_view folder, std::size_t columns);
