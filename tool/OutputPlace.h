#pragma once

#include <cstdio>

#ifdef _WIN32
#include <cwchar>
#else
#include <climits>
#endif

// Where one cut file is written, so that a failed cut never leaves a damaged
// file where a good one stood. A name that is absent or a regular file (or a
// link to one) is written into a temporary beside the file it replaces, and
// moved over that file only once it is whole and closed; a link stays a link.
// Any other name (a device, a FIFO, a directory in the way) is opened as it
// stands, as before, and never waits for a reader.
//
// The temporary is ".NAME.d88cut-partial", made afresh (never through
// something that stands there) and removed on every failure.
class OutputPlace {
public:
    // Opens the stream to write fileName through. nullptr when that fails,
    // with error the errno value that says why (0 when there is none).
    [[nodiscard]] std::FILE* open(const char* fileName, int& error);
    // After the stream was written whole and closed: puts the file in its
    // place. False, with error set and the temporary removed, when it fails.
    [[nodiscard]] bool finish(int& error);
    // After a write or close that failed: removes the temporary.
    void discard();

private:
#ifdef _WIN32
    static constexpr std::size_t pathSize = 32768 + 32;
    using PathChar = wchar_t;
#else
    static constexpr std::size_t pathSize = PATH_MAX + 32;
    using PathChar = char;
#endif
    bool replacing = false;
    PathChar finalPath[pathSize] = {};
    PathChar partialPath[pathSize] = {};
};
