#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The command a child process executes, with its argument vector made before
// the fork, so that the child has only to call exec. See runProcess for
// program, argv and launcher.
class ChildCommand {
public:
    ChildCommand(const std::filesystem::path& program, const std::vector<std::string>& argv,
                 const std::optional<std::string>& launcher);
    // The argument vector points into the words.
    ChildCommand(const ChildCommand&) = delete;
    ChildCommand& operator=(const ChildCommand&) = delete;

    // In the child: executes the program by its path, or the launcher as the
    // shell would find it; exits with status 127 when that fails.
    [[noreturn]] void execute() const;

private:
    std::vector<std::string> words;
    std::string executable;
    bool searchPath = false;
    std::vector<char*> pointers;
};
