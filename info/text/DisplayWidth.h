#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How many columns UTF-8 text takes on a terminal, and cutting it to fit.
// East Asian Wide and Fullwidth characters take two columns, combining
// marks and zero width characters none, every other character one. A run
// of bytes that is not valid UTF-8 counts one column, as the one
// replacement character a terminal shows for it. Text is measured as it
// will be shown, after its escaping.

// The columns of one character.
std::size_t columnsOf(char32_t codePoint);

// The columns of text.
std::size_t displayWidth(std::string_view text);

// The length in bytes of the longest start of text that fits in columns,
// ending between two characters; the zero width marks after the last
// character that fits stay with it.
std::size_t bytesWithin(std::string_view text, std::size_t columns);

// The longest start of text that fits in columns, never a part of a
// character.
std::string cutToColumns(std::string_view text, std::size_t columns);

// Text cut to fit columns, then filled with spaces to take exactly columns
// (a wide character that would reach past the last column is left out, and
// its place filled).
std::string padToColumns(std::string_view text, std::size_t columns);
