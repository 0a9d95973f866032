/*
 * Passes text on to a stream and remembers a failed write, so that finish can report it even when
 * later writes succeed.
 */
#include "info/OutputStream.h"

void OutputStream::write(std::string_view part)
{
    if (!text.write(part)) {
        failed = true;
    }
}

bool OutputStream::finish()
{
    const bool finished = text.finish();
    return finished && !failed && std::ferror(stream) == 0;
}

OutputStream& standardOutput()
{
    static OutputStream output(stdout);
    return output;
}

OutputStream& standardError()
{
    static OutputStream error(stderr);
    return error;
}
