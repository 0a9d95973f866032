/*
 * Composes expected console lines and file contents from text and the sector patterns that fill
 * the test images.
 */
#include "tests/support/CutExpectations.h"

#include "tests/support/ByteCompare.h"

Bytes cutting(const std::string& name) { return text("cutting ... " + name + "\n"); }

Bytes notWritten(const std::string& name, const std::string& reason)
{
    return text("d88cut: " + name + " was not written: " + reason + "\n");
}

std::map<std::string, Bytes> diskAFiles(char mark)
{
    // MUS04 crosses a track end: R 13 to 16 of track 31, then R 1 to 5 of track 32.
    return {
        {"DRIVER", runPattern(28, 7, 10, mark)}, {"MUS00", runPattern(29, 11, 18, mark)},
        {"MUS01", runPattern(30, 13, 7, mark)},  {"MUS02", runPattern(31, 4, 6, mark)},
        {"MUS03", runPattern(31, 10, 3, mark)},  {"MUS04", runPattern(31, 13, 9, mark)},
    };
}
