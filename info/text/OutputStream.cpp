/*
 * Remembers the first failed write of a stream, so that callers can print freely and ask once, at
 * finish.
 */
#include "info/text/OutputStream.h"

#include <cerrno>

void OutputStream::write(std::string_view part)
{
    // Cleared so that a failure that sets no errno is not recorded with an older one.
    errno = 0;
    if (!text.write(part) || (atOnce && std::fflush(stream) != 0)) {
        if (!failed) {
            firstError = errno;
        }
        failed = true;
    }
}

bool OutputStream::finish()
{
    errno = 0;
    const bool finished = text.finish();
    if (!finished && !failed) {
        firstError = errno;
    }
    return finished && !failed && std::ferror(stream) == 0;
}

OutputStream& standardOutput()
{
    static OutputStream output(stdout, false);
    return output;
}

OutputStream& standardError()
{
    static OutputStream error(stderr, true);
    return error;
}
