/*
 * Runs a program with its streams on a pseudo-terminal or on pipes, collects what it writes, and
 * can turn such bytes into the rows a screen would show. The parent sets up the terminal and
 * pipes, forks, and reads the three streams on threads of their own while it waits for the child.
 * Each reader ends only when the last writer of its stream is gone, so the order in which
 * descriptors are closed decides whether the run ends at all.
 */
#include "tests/support/Terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/ChildCommand.h"
#include "tests/support/Process.h"

namespace {

// Reads fd to its end into bytes, after a hold, a block at a time.
void drain(int fd, Bytes& bytes, std::chrono::milliseconds hold, std::chrono::milliseconds pause)
{
    std::this_thread::sleep_for(hold);
    std::uint8_t block[16384];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        // A closed pipe reads as 0, while the terminal's master side fails on Linux once its other
        // side is closed; both mean the end.
        if (got <= 0) {
            return;
        }
        bytes.insert(bytes.end(), block, block + got);
        std::this_thread::sleep_for(pause);
    }
}

void trimRow(std::string& row)
{
    while (!row.empty() && row.back() == ' ') {
        row.pop_back();
    }
}

}  // namespace

TerminalRun runOnTerminal(const std::filesystem::path& program, const std::vector<std::string>& argv,
                          const std::filesystem::path& workDir, const std::optional<std::string>& launcher,
                          const TerminalOptions& options)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    // Copied at once, since ptsname returns a buffer that a later call may overwrite.
    const std::string slaveName = ptsname(master);
    // The parent holds the terminal open until the program has ended, so
    // that its reads end only then.
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    // The size is set before the fork, so the program finds it from its first query on.
    winsize size = {};
    size.ws_col = options.columns;
    size.ws_row = 24;
    termios modes = {};
    if (slave < 0 || ioctl(master, TIOCSWINSZ, &size) != 0 || tcgetattr(slave, &modes) != 0) {
        throw std::runtime_error("cannot set up the pseudo-terminal");
    }
    // Bytes reach the terminal as written: no CR put before each LF.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // The modes belong to the terminal, not to this descriptor, so they also hold for the child's
    // own opening of it.
    tcsetattr(slave, TCSANOW, &modes);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        throw std::runtime_error("no pipe");
    }
    // Built before the fork, so that the child has only to execute it.
    const ChildCommand command(program, argv, launcher);

    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int nullFd = open("/dev/null", O_RDONLY);
        const int terminal = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        const int outFd = options.outputOnTerminal ? terminal : outPipe[1];
        const int errFd = options.errorsOnTerminal ? terminal : errPipe[1];
        // _exit leaves without running the exit handlers or flushing the buffers copied from the
        // parent. The caller sees this failure as exit status 127.
        if (nullFd < 0 || terminal < 0 || dup2(nullFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
            chdir(workDir.c_str()) != 0) {
            _exit(127);
        }
        // Streams 1 and 2 are duplicates by now. A read end kept here would hide from the program
        // that its reader is gone.
        close(master);
        close(slave);
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        close(terminal);
        command.execute();
    }
    // While the parent held a write end, the reader of that pipe would never see its end.
    close(outPipe[1]);
    close(errPipe[1]);

    TerminalRun result;
    const std::chrono::milliseconds none{0};
    const bool holdTerminal = options.outputOnTerminal;
    // The readers start before the wait: a program blocked on a full pipe or terminal could not
    // exit otherwise. Each fills a different field of result, so no lock is needed, but the fields
    // may be read only after the joins.
    std::thread terminalReader(drain, master, std::ref(result.terminal), holdTerminal ? options.holdOutput : none,
                               holdTerminal ? options.pauseBetweenBlocks : none);
    std::thread outReader(drain, outPipe[0], std::ref(result.out), holdTerminal ? none : options.holdOutput,
                          holdTerminal ? none : options.pauseBetweenBlocks);
    std::thread errReader(drain, errPipe[0], std::ref(result.err), none, none);
    int status = 0;
    // A child ended by a signal keeps the status -1.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    outReader.join();
    errReader.join();
    // With the last holder of the terminal gone, the read of its other side
    // ends once it has read all.
    close(slave);
    terminalReader.join();
    close(master);
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
}

// There is always at least one row: no bytes give one empty row, and a line end as the last byte
// leaves an empty row after it.
std::vector<std::string> screenRows(const Bytes& bytes, std::size_t columns)
{
    std::vector<std::string> rows(1);
    std::size_t cursor = 0;
    for (const std::uint8_t byte : bytes) {
        if (byte == '\r') {
            cursor = 0;
        } else if (byte == '\n') {
            rows.emplace_back();
            cursor = 0;
        } else {
            // The wrap waits for the next character: with 80 columns, 80 characters and a line end
            // make one new row, not two, and a carriage return there goes back to the same row.
            if (cursor == columns) {
                rows.emplace_back();
                cursor = 0;
            }
            std::string& current = rows.back();
            if (current.size() <= cursor) {
                current.resize(cursor + 1, ' ');
            }
            // Writing replaces one cell and keeps the rest of the row: "100%", a carriage return
            // and "5%" show "5%0%".
            current[cursor++] = static_cast<char>(byte);
        }
    }
    for (std::string& row : rows) {
        trimRow(row);
    }
    return rows;
}
