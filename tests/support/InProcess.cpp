/*
 * Runs a function inside the test process with descriptors 1 and 2 pointed at temporary files,
 * then returns its status and what it wrote. The descriptors and the working directory belong to
 * the whole process, so no other thread may print or use relative paths meanwhile.
 */
#include "tests/support/InProcess.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "tool/Program.h"

namespace {

Bytes readDescriptor(int fd)
{
    Bytes bytes;
    std::uint8_t chunk[4096];
    // The descriptor shares its offset with the duplicate that was written through, so it stands
    // behind the output until moved back.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got = 0; (got = read(fd, chunk, sizeof chunk)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

}  // namespace

InProcessRun runInProcess(const std::filesystem::path& workDir, const std::function<int()>& body)
{
    std::FILE* outCapture = std::tmpfile();
    std::FILE* errCapture = std::tmpfile();
    if (outCapture == nullptr || errCapture == nullptr) {
        throw std::runtime_error("cannot create a capture file");
    }
    // Text buffered earlier would otherwise be flushed into the capture files.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    const std::filesystem::path savedDir = std::filesystem::current_path();
    dup2(fileno(outCapture), 1);
    dup2(fileno(errCapture), 2);
    std::filesystem::current_path(workDir);

    InProcessRun result;
    result.exitStatus = body();

    // Output still buffered must reach the capture files before descriptors 1 and 2 are restored.
    std::fflush(stdout);
    std::fflush(stderr);
    std::filesystem::current_path(savedDir);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    result.out = readDescriptor(fileno(outCapture));
    result.err = readDescriptor(fileno(errCapture));
    std::fclose(outCapture);
    std::fclose(errCapture);
    return result;
}

InProcessRun runProgramInProcess(const std::string& imagePath, const std::filesystem::path& workDir)
{
    std::string programName = "d88cut";
    std::string argument = imagePath;
    // The strings are local copies because argv needs writable characters.
    char* argv[] = {programName.data(), argument.data(), nullptr};
    return runInProcess(workDir, [&] { return runProgram(2, argv); });
}
