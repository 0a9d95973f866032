#include "info/text/ConsoleStream.h"

bool ConsoleStream::write(std::string_view text)
{
    if (!isConsole()) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    // Whatever went through the C stream before goes first.
    const bool flushed = std::fflush(stream) == 0;
    return writer.write(text) && flushed;
}

bool ConsoleStream::finish()
{
    const bool written = !isConsole() || writer.finish();
    return std::fflush(stream) == 0 && written;
}
