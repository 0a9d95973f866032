#pragma once

#include <cstdio>
#include <string_view>

#include "info/text/Utf16ConsoleWriter.h"
#include "info/text/WindowsConsole.h"

// UTF-8 text to a standard stream: to a Windows console as UTF-16, a
// character split between two writes kept whole; to a file, a pipe or any
// stream elsewhere as the UTF-8 bytes they are.
class ConsoleStream {
public:
    explicit ConsoleStream(std::FILE* output) : stream(output), console(output), writer(console) {}

    bool isConsole() const { return console.isConsole(); }
    // False when the stream or the console failed the write.
    [[nodiscard]] bool write(std::string_view text);
    // The end of the text: a character left incomplete comes out as U+FFFD,
    // and the stream is flushed.
    [[nodiscard]] bool finish();

private:
    std::FILE* stream;
    WindowsConsole console;
    Utf16ConsoleWriter writer;
};
