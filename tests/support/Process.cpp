#include "Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
                         const std::filesystem::path& workDir, const std::optional<std::string>& launcher)
{
    std::filesystem::path outPath;
    std::filesystem::path errPath;
    const int outFd = makeCapture(outPath);
    const int errFd = makeCapture(errPath);

    std::vector<std::string> words;
    std::string executable = program.string();
    if (launcher) {
        words.push_back(*launcher);
        words.push_back(program.string());
        words.insert(words.end(), argv.begin() + (argv.empty() ? 0 : 1), argv.end());
        executable = *launcher;
    } else {
        words = argv;
    }
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int nullFd = open("/dev/null", O_RDONLY);
        if (nullFd < 0 || dup2(nullFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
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
