#include "tests/support/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

// The captures go to files beside, not inside, the working directory, so
// that the directory holds only what the program wrote.
int makeCapture(std::filesystem::path& path)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "d88cut-capture-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a capture file");
    }
    path = pattern;
    return fd;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                         const std::filesystem::path& workDir, const std::optional<std::string>& launcher,
                         const std::filesystem::path& outputTo)
{
    std::filesystem::path outPath;
    std::filesystem::path errPath;
    const int outFd = makeCapture(outPath);
    const int errFd = makeCapture(errPath);

    std::vector<std::string> words;
    std::string executable = std::filesystem::absolute(program).string();
    if (launcher) {
        // The launcher is a command with its options, split at its spaces.
        std::istringstream command(*launcher);
        for (std::string word; command >> word;) {
            words.push_back(word);
        }
        if (words.empty()) {
            throw std::invalid_argument("empty launcher command");
        }
        // The child changes directory first, so a launcher given by a
        // relative path is taken from here.
        if (words.front().find('/') != std::string::npos) {
            words.front() = std::filesystem::absolute(words.front()).string();
        }
        executable = words.front();
        words.push_back(std::filesystem::absolute(program).string());
        if (argv.size() > 1) {
            words.insert(words.end(), std::next(argv.begin()), argv.end());
        }
    } else {
        words = argv;
    }
    std::vector<char*> pointers(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), pointers.begin(), [](std::string& word) { return word.data(); });

    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int nullFd = open("/dev/null", O_RDONLY);
        const int stdoutFd = outputTo.empty() ? outFd : open(outputTo.c_str(), O_WRONLY);
        if (nullFd < 0 || stdoutFd < 0 || dup2(nullFd, 0) < 0 || dup2(stdoutFd, 1) < 0 || dup2(errFd, 2) < 0 ||
            chdir(workDir.c_str()) != 0) {
            _exit(127);
        }
        if (launcher) {
            execvp(executable.c_str(), pointers.data());
        } else {
            execv(executable.c_str(), pointers.data());
        }
        _exit(127);
    }
    close(outFd);
    close(errFd);

    int status = 0;
    ProcessResult result;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}
