#pragma once

#include <cstdio>

#ifdef _WIN32
#include <cwchar>
#else
#include <climits>
#endif

// Where one cut file is written, so that a failed cut never leaves a damaged
// file where a good one stood:
//   absent, a regular file or a link to one      written to ".NAME.d88cut-partial" beside it,
//                                                moved over it once whole and closed
//   anything else (a device, a FIFO, a folder)   opened as it stands, never waiting for a reader
// The temporary is made afresh, never through what stands there, and removed
// on every failure; a link stays a link.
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
