#include "tests/support/Process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/ChildCommand.h"

namespace {

// The captures go to files beside, not inside, the working directory, so
// that the directory holds only what the program wrote.
int makeCapture(std::filesystem::path& path)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "d88cut-capture-XXXXXX").string();
    // mkstemp puts the real name into the pattern itself, which is why the string is handed on as
    // the path afterwards.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a capture file");
    }
    path = pattern;
    return fd;
}

// Waits for the child, ending it once the timeout has passed.
int waitFor(pid_t child, std::chrono::milliseconds timeout)
{
    int status = 0;
    // A timeout of 0 waits without limit. Here and below, -1 stands for a child ended by a signal
    // or a wait that failed.
    if (timeout.count() == 0) {
        return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (got < 0) {
            return -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the wait after it comes back and leaves no zombie.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

std::vector<std::string> commandWords(const std::filesystem::path& program, const std::vector<std::string>& argv,
                                      const std::optional<std::string>& launcher)
{
    if (!launcher) {
        return argv;
    }
    std::vector<std::string> words;
    // The launcher is a command with its options, split at its spaces.
    std::istringstream command(*launcher);
    // Quotes mean nothing here, so an option of the launcher cannot hold a space.
    for (std::string word; command >> word;) {
        words.push_back(word);
    }
    if (words.empty()) {
        throw std::invalid_argument("empty launcher command");
    }
    // The child changes directory first, so a launcher given by a relative
    // path is taken from here.
    if (words.front().find('/') != std::string::npos) {
        words.front() = std::filesystem::absolute(words.front()).string();
    }
    // The program's path takes the place of argv[0]: with the launcher "nice -n 5", the words are
    // nice, -n, 5, the absolute path and then the arguments.
    words.push_back(std::filesystem::absolute(program).string());
    if (argv.size() > 1) {
        words.insert(words.end(), std::next(argv.begin()), argv.end());
    }
    return words;
}

// In a child process: lowers the limit of resource to value, unless it is 0.
static bool limitTo(decltype(RLIMIT_AS) resource, std::uint64_t value)
{
    if (value == 0) {
        return true;
    }
    rlimit limit{};
    limit.rlim_cur = static_cast<rlim_t>(value);
    // The hard limit is lowered with the soft one, so an unprivileged program cannot raise it
    // again.
    limit.rlim_max = static_cast<rlim_t>(value);
    return setrlimit(resource, &limit) == 0;
}

// In a child process before it executes a program: takes the user and group
// 65534 when it runs as root. False when that fails.
static bool dropPrivileges()
{
    constexpr uid_t nobody = 65534;
    if (geteuid() != 0) {
        return true;
    }
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                         const std::filesystem::path& workDir, const std::optional<std::string>& launcher,
                         const ProcessOptions& options)
{
    std::filesystem::path outPath;
    std::filesystem::path errPath;
    const int outFd = makeCapture(outPath);
    const int errFd = makeCapture(errPath);

    const ChildCommand command(program, argv, launcher);

    int inputPipe[2] = {-1, -1};
    if (options.input && pipe(inputPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int nullFd = options.input ? inputPipe[0] : open("/dev/null", O_RDONLY);
        if (options.input) {
            close(inputPipe[1]);
        }
        // The tests' own SIGPIPE is ignored (see below); the program's is not.
        signal(SIGPIPE, SIG_DFL);
        const int stdoutFd = options.outputTo.empty() ? outFd : open(options.outputTo.c_str(), O_WRONLY);
        const int stderrFd = options.errorsWithOutput ? stdoutFd : errFd;
        if (nullFd < 0 || stdoutFd < 0 || dup2(nullFd, 0) < 0 || dup2(stdoutFd, 1) < 0 || dup2(stderrFd, 2) < 0 ||
            chdir(workDir.c_str()) != 0 || (options.runAs.unprivileged() && !dropPrivileges()) ||
            !limitTo(RLIMIT_AS, options.addressSpaceLimit) || !limitTo(RLIMIT_NOFILE, options.openFilesLimit) ||
            !limitTo(RLIMIT_NPROC, options.processesLimit)) {
            _exit(127);
        }
        command.execute();
    }
    close(outFd);
    close(errFd);
    // The input is written while the program reads it, and closed, so that
    // it sees its end.
    std::thread feeder;
    if (options.input) {
        // A program that stops reading early ends the write, not the tests.
        signal(SIGPIPE, SIG_IGN);
        close(inputPipe[0]);
        feeder = std::thread([fd = inputPipe[1], &bytes = *options.input] {
            std::size_t written = 0;
            while (written < bytes.size()) {
                const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
                if (put < 0 && errno == EINTR) {
                    continue;
                }
                if (put <= 0) {
                    break;
                }
                written += static_cast<std::size_t>(put);
            }
            close(fd);
        });
    }

    if (options.whileRunning) {
        options.whileRunning(options.outputTo.empty() ? outPath : std::filesystem::path());
    }
    ProcessResult result;
    result.exitStatus = waitFor(child, options.timeout);
    if (feeder.joinable()) {
        feeder.join();
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

std::thread writeFifoLater(const std::filesystem::path& fifo, const Bytes& bytes)
{
    return std::thread([fifo, bytes] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 500; ++tries) {
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (fd < 0) {
            return;
        }
        // The writes wait for the reader from now on.
        (void)fcntl(fd, F_SETFL, 0);
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
            if (put <= 0 && errno != EINTR) {
                break;
            }
            written += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
        close(fd);
    });
}

int runInChild(const std::function<int()>& body, const ProcessOptions& options, bool unprivileged)
{
    // Nothing of this process's buffers is copied into the child, to come
    // out twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        if (((unprivileged || options.runAs.unprivileged()) && !dropPrivileges()) ||
            !limitTo(RLIMIT_AS, options.addressSpaceLimit) ||
            !limitTo(RLIMIT_NOFILE, options.openFilesLimit) || !limitTo(RLIMIT_NPROC, options.processesLimit)) {
            _exit(127);
        }
        int status = 125;
        try {
            status = body();
        } catch (...) {
            status = 125;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    return waitFor(child, options.timeout);
}

ProcessOptions heldOutput(const std::filesystem::path& fifo, const std::function<void()>& atFirstOutput, Bytes& out)
{
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    ProcessOptions options;
    options.outputTo = fifo;
    // Holds out by reference, so the caller's buffer must live until the run is over.
    options.whileRunning = [fifo, atFirstOutput, &out](const std::filesystem::path&) {
        // Opened without waiting for the writer, then waited on for its
        // first bytes.
        const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            throw std::runtime_error("cannot open the output FIFO");
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 30000) <= 0 || (ready.revents & POLLIN) == 0) {
            close(fd);
            throw std::runtime_error("the program wrote nothing");
        }
        // The first bytes are still unread in the FIFO, so a program with more to write than it
        // holds stays blocked while this runs.
        atFirstOutput();
        std::uint8_t block[65536];
        // Read to the end of the output: a read that would wait waits in
        // poll instead.
        for (ssize_t got = read(fd, block, sizeof block); got != 0; got = read(fd, block, sizeof block)) {
            if (got > 0) {
                out.insert(out.end(), block, block + got);
                continue;
            }
            // EAGAIN means that the writer is still there but has nothing ready. A read of 0 comes
            // when the writer has closed its end, and that ends the loop.
            if (errno != EAGAIN && errno != EINTR) {
                break;
            }
            ready.revents = 0;
            (void)poll(&ready, 1, 1000);
        }
        close(fd);
    };
    return options;
}
