/*
 * Builds all that exec needs in the constructor, which leaves execute to choose between a PATH
 * search and a fixed path.
 */
#include "tests/support/ChildCommand.h"

#include <unistd.h>

#include <algorithm>

#include "tests/support/Process.h"

ChildCommand::ChildCommand(const std::filesystem::path& program, const std::vector<std::string>& argv,
                           const std::optional<std::string>& launcher)
    : words(commandWords(program, argv, launcher)),
      executable(launcher ? words.front() : std::filesystem::absolute(program).string()),
      searchPath(launcher.has_value()),
      pointers(words.size() + 1, nullptr)
{
    // The extra last pointer stays null, as exec requires: three words give four pointers.
    std::transform(words.begin(), words.end(), pointers.begin(), [](std::string& word) { return word.data(); });
}

void ChildCommand::execute() const
{
    if (searchPath) {
        execvp(executable.c_str(), pointers.data());
    } else {
        execv(executable.c_str(), pointers.data());
    }
    // _exit skips the exit handlers and the stdio buffers copied from the parent.
    _exit(127);
}
