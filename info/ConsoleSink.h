#pragma once

#include <cstddef>

// Where a console's text goes as UTF-16: the Windows console, or a stand-in
// in the tests.
class ConsoleSink {
public:
    ConsoleSink() = default;
    virtual ~ConsoleSink() = default;
    ConsoleSink(const ConsoleSink&) = delete;
    ConsoleSink& operator=(const ConsoleSink&) = delete;

    // Writes count units, never half of a surrogate pair; false when the
    // console did not take them all.
    [[nodiscard]] virtual bool write(const char16_t* units, std::size_t count) = 0;
};
