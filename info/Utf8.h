#pragma once

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when
// bytes is empty or its first byte starts none. Overlong forms, surrogates
// and code points past U+10FFFF are no valid sequence.
std::size_t utf8SequenceAt(std::string_view bytes);
