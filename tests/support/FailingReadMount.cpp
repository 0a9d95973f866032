#include "tests/support/FailingReadMount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/ChildCommand.h"

namespace {

// The server as the build made it; empty where libfuse3 was not found.
constexpr const char serverProgram[] = D88_FAILING_READ_SERVER;

constexpr auto mountWait = std::chrono::seconds(10);
constexpr auto poll = std::chrono::milliseconds(5);

// Whether a file system of its own is mounted on mountPoint, told by its
// device; one whose server is gone cannot even be looked at, and counts as
// mounted, since it still has to be taken away.
bool mountedOn(const std::filesystem::path& mountPoint)
{
    struct stat point {};
    struct stat above {};
    if (stat(mountPoint.parent_path().c_str(), &above) != 0) {
        return false;
    }
    if (stat(mountPoint.c_str(), &point) != 0) {
        return errno != ENOENT;
    }
    return point.st_dev != above.st_dev;
}

// The first line of what the server said, for the reason of a skip.
std::string firstLine(const std::filesystem::path& log)
{
    const Bytes said = readFile(log);
    const std::string line(said.begin(), std::find(said.begin(), said.end(), '\n'));
    return line.empty() ? "the server ended without a word" : line;
}

}  // namespace

FailingReadMount::FailingReadMount(const std::filesystem::path& backing, std::uint64_t failFrom,
                                   const std::string& name)
    : mountPoint(folder.path() / "mount"), fileName(name)
{
    if (serverProgram[0] == '\0') {
        reason = "libfuse3 was not found (pkg-config fuse3) when the tests were built";
        return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        reason = std::string("no FUSE here: /dev/fuse: ") + std::strerror(errno);
        return;
    }
    std::filesystem::create_directory(mountPoint);
    const std::filesystem::path log = folder.path() / "server.log";
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (logFd < 0 || nullFd < 0) {
        reason = std::string("cannot open the server's log: ") + std::strerror(errno);
        return;
    }
    const std::vector<std::string> argv = {serverProgram, std::filesystem::absolute(backing).string(),
                                           std::to_string(failFrom), fileName, mountPoint.string()};
    const ChildCommand command(serverProgram, argv, std::nullopt);
    const pid_t parent = getpid();
    server = fork();
    if (server == 0) {
        // The server ends with the tests, also when they are killed.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent || dup2(nullFd, 0) < 0 ||
            dup2(logFd, 1) < 0 || dup2(logFd, 2) < 0) {
            _exit(127);
        }
        command.execute();
    }
    close(logFd);
    close(nullFd);
    if (server < 0) {
        reason = std::string("cannot start the server: ") + std::strerror(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + mountWait;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(server, &status, WNOHANG) == server) {
            server = -1;
            reason = "the failing file system could not be mounted: " + firstLine(log);
            return;
        }
        struct stat served {};
        if (mountedOn(mountPoint) && stat(file().c_str(), &served) == 0) {
            isMounted = true;
            return;
        }
        std::this_thread::sleep_for(poll);
    }
    stopServer();
    reason = "the failing file system was not mounted within 10 seconds: " + firstLine(log);
}

FailingReadMount::~FailingReadMount() { stopServer(); }

// Ended, the server unmounts its file system (or fusermount3 does it for a
// server that died); one left mounted all the same is detached, so that the
// folder can go.
void FailingReadMount::stopServer()
{
    if (server > 0) {
        kill(server, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + mountWait;
        int status = 0;
        while (waitpid(server, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(server, SIGKILL);
                waitpid(server, &status, 0);
                break;
            }
            std::this_thread::sleep_for(poll);
        }
        server = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + mountWait;
    while (mountedOn(mountPoint) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(poll);
    }
    if (mountedOn(mountPoint)) {
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
    isMounted = false;
}
