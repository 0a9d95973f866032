#include "tool/Program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rules/Console.h"
#include "rules/Recognition.h"
#include "tool/Cutting.h"

D88Image image;
std::uint8_t transferBuffer[transferBufferSize];

namespace {

// The console texts are Shift_JIS bytes, written as escapes so that neither
// the compiler nor the locale can re-encode them.
constexpr char openFailureText[] =  // "ファイルをオープンできません."
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1" ".\n";
constexpr char diskAText[] = "Disk A" "\x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD" ".\n";
constexpr char diskBText[] = "Disk B" "\x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD" ".\n";

// The one line for a read of the image that the system refused before any
// cut (the directory, a boot sector), with its reason.
void reportUnreadable(int error)
{
    std::fflush(stdout);
    std::fprintf(stderr, "d88cut: the image could not be read: %s\n", std::strerror(error));
}

}  // namespace

int runProgram(int argc, char* argv[])
{
    if (argc != 2) {
        // With no name to show (no argument vector, or an empty name, which is
        // what Linux hands a program started with none), the tool names itself.
        const bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0';
        const char* programName = named ? argv[0] : "d88cut";
        std::fprintf(stderr, "Usage: %s [d88file]\n", programName);
        return 1;
    }
    // A directory the system refused to read whole still holds the disks
    // before the refusal: they are cut, and the refusal said after them.
    const bool opened = image.open(argv[1]);
    const int directoryError = opened ? 0 : image.readError();
    if (!opened && directoryError == 0) {
        writeText(stderr, openFailureText);
        return 1;
    }

    // Each run counts its own outputs (the tests and the fuzzer run the
    // program more than once in one process).
    unwrittenFiles = 0;
    std::int32_t refusedReads = 0;
    const std::int32_t count = image.diskCount();
    for (std::int32_t index = 0; index < count; ++index) {
        ReadOutcome boot;
        const DiskKind kind = recogniseDisk(image, index, transferBuffer, boot);
        if (boot.stop == ReadOutcome::Stop::readRefused) {
            ++refusedReads;
            reportUnreadable(boot.error);
        } else if (kind == DiskKind::diskB) {
            writeText(stdout, diskBText);
        } else if (kind == DiskKind::diskA) {
            writeText(stdout, diskAText);
            cutDiskA();
        }
    }
    if (directoryError != 0) {
        ++refusedReads;
        reportUnreadable(directoryError);
    }

    // Standard output is checked once, at the end: what it could not take
    // fails the run as an output file does, though the files were cut.
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    const bool consoleWritten = flushed && std::ferror(stdout) == 0;
    if (!consoleWritten) {
        reportNotWritten("standard output", flushed ? 0 : flushError);
    }
    return unwrittenFiles == 0 && refusedReads == 0 && consoleWritten ? 0 : 1;
}
