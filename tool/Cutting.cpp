#include "tool/Cutting.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rules/CutRun.h"
#include "rules/CutTable.h"
#include "tool/OutputPlace.h"
#include "tool/Program.h"

namespace {

std::FILE* outputFile = nullptr;
OutputPlace outputPlace;

// Counts and reports an output file that was announced but not written whole.
bool notWritten(const char* fileName, int error)
{
    ++unwrittenFiles;
    reportNotWritten(fileName, error);
    return false;
}

}  // namespace

std::int32_t unwrittenFiles = 0;

void reportNotWritten(const char* what, int error)
{
    // The lines before it stay before it, also when both streams go to one
    // file: a file that was not written follows its cutting line.
    std::fflush(stdout);
    if (error != 0) {
        std::fprintf(stderr, "d88cut: %s was not written: %s\n", what, std::strerror(error));
    } else {
        std::fprintf(stderr, "d88cut: %s was not written\n", what);
    }
}

bool cutFile(const char* fileName, std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
             std::int32_t n, std::int32_t skip, std::int32_t length)
{
    // The run as the cut's rule reads it; the name is only this file's.
    const CutRequest cut = {{}, track, c, h, r, n, skip, length};
    RunHeaders unused;
    const CutRun read = readCutRun(image, cut, transferBuffer, unused);
    if (read.state == CutState::notCut) {
        return false;
    }
    std::printf("cutting ... %s\n", fileName);
    // What the system would not read is not written: the older file stays.
    if (read.state == CutState::unread) {
        return notWritten(fileName, read.run.error);
    }
    int openError = 0;
    outputFile = outputPlace.open(fileName, openError);
    if (outputFile == nullptr) {
        return notWritten(fileName, openError);
    }
    // The file goes out in one write: with no buffer of the stream's own it
    // goes straight to the system, which is asked for no buffer size.
    std::setvbuf(outputFile, nullptr, _IONBF, 0);
    const std::size_t size = static_cast<std::size_t>(length);
    const bool whole = std::fwrite(transferBuffer + skip, 1, size, outputFile) == size;
    const int writeError = errno;
    // The stream is flushed and asked before it is closed: a close can
    // report success though the flush inside it failed (the Windows C
    // runtime's does).
    const bool flushed = std::fflush(outputFile) == 0;
    const int flushError = errno;
    const bool clean = std::ferror(outputFile) == 0;
    const bool closed = std::fclose(outputFile) == 0;
    const int closeError = errno;
    outputFile = nullptr;
    int error = 0;
    if (!whole || !flushed || !clean || !closed) {
        outputPlace.discard();
        error = !whole ? writeError : !flushed ? flushError : !clean ? 0 : closeError;
        return notWritten(fileName, error);
    }
    if (!outputPlace.finish(error)) {
        return notWritten(fileName, error);
    }
    return true;
}

void cutDiskA()
{
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    for (std::int32_t i = 0; i < count; ++i) {
        const CutRequest& cut = cuts[i];
        cutFile(cut.fileName, cut.track, cut.c, cut.h, cut.r, cut.n, cut.skip, cut.length);
    }
}
