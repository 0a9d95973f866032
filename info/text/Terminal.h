#pragma once

#include <cstddef>
#include <cstdio>

// What d88info asks of the terminal a stream goes to.

bool isTerminal(std::FILE* stream);

// The width of the terminal, in columns, or 0 when the stream is no
// terminal or the system does not tell.
std::size_t terminalColumns(std::FILE* stream);
