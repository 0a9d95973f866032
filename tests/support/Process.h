#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"

// What a run of a program left: its exit status and the exact bytes of its
// standard output and standard error.
struct ProcessResult {
    int exitStatus = -1;
    Bytes out;
    Bytes err;
};

// Runs program with the given argument vector (its first element is the
// name the program sees; an empty vector runs it with no arguments at all)
// in workDir, with standard input empty. A launcher, when given, runs the
// program instead: a command split at its spaces (an emulator such as wine,
// or valgrind and its options), followed by the program's path and the
// vector's arguments. Standard output is captured, unless outputTo names a
// file for it (such as /dev/full); then out stays empty.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                         const std::filesystem::path& workDir, const std::optional<std::string>& launcher,
                         const std::filesystem::path& outputTo = {});
