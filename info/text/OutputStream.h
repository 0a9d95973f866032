#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "info/text/ConsoleStream.h"
#include "info/text/TextFormat.h"

// One of d88info's standard streams. Every text the program prints goes
// through one of these, so that a Windows console is given UTF-16 and a
// file or a pipe the UTF-8 bytes; a write that fails is remembered for the
// end of the run.
class OutputStream {
public:
    // A stream written at once is flushed after every write, as standard
    // error must be (Windows' C runtime holds back an fwrite to it).
    OutputStream(std::FILE* output, bool writtenAtOnce) : stream(output), text(output), atOnce(writtenAtOnce) {}

    void write(std::string_view part);

    // printf's formatting, for at least one value (a text without values
    // goes to write, so that no format string is ever made of data).
    template <typename First, typename... Rest>
    void print(const char* format, First first, Rest... rest)
    {
        std::string formatted;
        if (!appendFormat(formatted, format, first, rest...)) {
            failed = true;
            return;
        }
        write(formatted);
    }

    // Flushes what the C stream holds, so that a line on the other stream
    // comes after it.
    void flush() { (void)std::fflush(stream); }

    // Ends the run's text and flushes it: false when any write failed.
    [[nodiscard]] bool finish();
    // The errno of the first write or flush that failed, or 0.
    int error() const { return firstError; }

private:
    std::FILE* stream;
    ConsoleStream text;
    bool atOnce;
    bool failed = false;
    int firstError = 0;
};

// d88info's standard output and standard error, made at their first use.
OutputStream& standardOutput();
OutputStream& standardError();
