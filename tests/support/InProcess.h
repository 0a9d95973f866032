#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/ImageBuilder.h"

// Code of d88cut's program run in this process, with its standard streams
// captured and the given working directory.
struct InProcessRun {
    int exitStatus = -1;
    Bytes out;
    Bytes err;
};

InProcessRun runInProcess(const std::filesystem::path& workDir, const std::function<int()>& body);

// The whole program, as d88cut imagePath.
InProcessRun runProgramInProcess(const std::string& imagePath, const std::filesystem::path& workDir);
