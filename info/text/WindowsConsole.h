#pragma once

#include <cstddef>
#include <cstdio>

#include "info/text/Utf16ConsoleWriter.h"

// The Windows console behind a standard stream, written with WriteConsoleW,
// so that its text shows whatever the console's code page. Elsewhere no
// stream is one.
class WindowsConsole : public Utf16Console {
public:
    // Takes the console of stream when it is one (GetConsoleMode answers for
    // its handle): not when it is a file or a pipe.
    explicit WindowsConsole(std::FILE* stream);

    bool isConsole() const { return handle != nullptr; }
    [[nodiscard]] bool write(const char16_t* units, std::size_t count) override;

private:
    void* handle = nullptr;
};
