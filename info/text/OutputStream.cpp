#include "info/text/OutputStream.h"

void OutputStream::write(std::string_view part)
{
    if (!text.write(part) || (atOnce && std::fflush(stream) != 0)) {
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
    static OutputStream output(stdout, false);
    return output;
}

OutputStream& standardError()
{
    static OutputStream error(stderr, true);
    return error;
}
