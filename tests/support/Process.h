#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ImageBuilder.h"

// What a run of a program left: its exit status (-1 when it did not exit of
// itself) and the exact bytes of its standard output and standard error.
struct ProcessResult {
    int exitStatus = -1;
    Bytes out;
    Bytes err;
};

class ProgramTest;

// Who a program runs as. Run as root, a run may take the unprivileged user
// and group 65534 (nobody), to whom file modes apply; only
// ProgramTest::runUnprivileged makes such a run, since that user must first
// be able to reach the program and the test's folders.
class RunAs {
public:
    RunAs() = default;
    bool unprivileged() const { return dropsPrivileges; }

private:
    friend class ProgramTest;
    static RunAs unprivilegedUser()
    {
        RunAs user;
        user.dropsPrivileges = true;
        return user;
    }

    bool dropsPrivileges = false;
};

// How a program is run, beyond its arguments.
struct ProcessOptions {
    // Standard output goes to this file (such as /dev/full); out stays empty.
    std::filesystem::path outputTo;
    // Standard error goes into the same capture as standard output, in the
    // order the program wrote them; err stays empty.
    bool errorsWithOutput = false;
    // The user the program runs as: the one who runs the test, unless
    // ProgramTest::runUnprivileged says otherwise.
    RunAs runAs;
    // Limits the program runs under (setrlimit): the bytes of its address
    // space (RLIMIT_AS) and the number of its open descriptors
    // (RLIMIT_NOFILE); zero leaves a limit as it is.
    std::uint64_t addressSpaceLimit = 0;
    std::uint64_t openFilesLimit = 0;
    // The limit of the processes and threads of its user (RLIMIT_NPROC),
    // which the system does not hold root to: 1, for a user who runs at
    // least the program, lets it start no thread.
    std::uint64_t processesLimit = 0;
    // Called while the program runs, with the path of the capture of its
    // standard output (empty when outputTo is given).
    std::function<void(const std::filesystem::path& outCapture)> whileRunning;
    // A program that runs longer is ended (its status then is -1); zero
    // waits for ever.
    std::chrono::milliseconds timeout{0};
    // Standard input is a pipe that these bytes are written into, then
    // closed; without them it is empty (/dev/null).
    std::optional<Bytes> input;
};

// Runs program with the given argument vector (its first element is the
// name the program sees; an empty vector runs it with no arguments at all)
// in workDir, with standard input empty unless options give it. A launcher, when given, runs the
// program instead: a command split at its spaces (an emulator such as wine,
// or valgrind and its options), followed by the program's path and the
// vector's arguments.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                         const std::filesystem::path& workDir, const std::optional<std::string>& launcher,
                         const ProcessOptions& options = {});

// Options under which the program's standard output goes into a FIFO made
// at fifo, which is read only once the program has written into it and
// atFirstOutput has run: a program with more to write than a pipe holds is
// held there, so that what it does after that comes after atFirstOutput,
// however slow the machine. What it wrote goes into out; a program that
// writes nothing within 30 seconds fails the test.
ProcessOptions heldOutput(const std::filesystem::path& fifo, const std::function<void()>& atFirstOutput, Bytes& out);

// Writes bytes into the FIFO at fifo from a thread of its own, a second
// after it starts, once a reader has opened the FIFO (one that never does
// within five seconds more gets nothing); join the thread after the run.
std::thread writeFifoLater(const std::filesystem::path& fifo, const Bytes& bytes);

// The words to execute for program under launcher (see runProcess): the
// executable first.
std::vector<std::string> commandWords(const std::filesystem::path& program, const std::vector<std::string>& argv,
                                      const std::optional<std::string>& launcher);

// Runs body in a child process of this one (a fork of it), as the user and
// under the limits that options give, and waits for it as runProcess does:
// gives the status the child exits with, which is body's result (125 when
// body throws), or -1 when it did not end of itself.
// Run as root with unprivileged, the child takes the unprivileged user
// (whose limits apply, as root's do not): it runs no program, so it needs
// no copy of one where that user reaches it.
int runInChild(const std::function<int()>& body, const ProcessOptions& options, bool unprivileged = false);
