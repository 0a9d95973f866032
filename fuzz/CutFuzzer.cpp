// The input bytes are a D88 image, and the whole program runs on it: the disk
// loop and the cutting of every Disk A, writing into a scratch directory. The
// run must end with status 0, leave nothing but the six output files in its
// directory, and leave the image as it was.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tool/Program.h"

namespace {

std::filesystem::path scratch;
std::string imagePath;
constexpr const char* outputNames[] = {"DRIVER", "MUS00", "MUS01", "MUS02", "MUS03", "MUS04"};

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "cut fuzzer: %s\n", what);
        std::abort();
    }
}

std::vector<std::uint8_t> readImage()
{
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(imagePath.c_str(), "rb");
    require(file != nullptr, "the image has gone");
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}

std::set<std::string> namesIn(const char* path)
{
    DIR* dir = opendir(path);
    require(dir != nullptr, "cannot list a directory");
    std::set<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    closedir(dir);
    return names;
}

// Checks what the run left in the working directory and clears it for the
// next input.
void checkAndClearOutputs()
{
    for (const std::string& name : namesIn(".")) {
        require(std::find(std::begin(outputNames), std::end(outputNames), name) != std::end(outputNames),
                "a file other than the six outputs was written");
        require(std::remove(name.c_str()) == 0, "cannot remove an output file");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "d88cut-fuzz-XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "cannot create a scratch directory");
    scratch = pattern;
    imagePath = (scratch / "image.d88").string();
    std::filesystem::create_directory(scratch / "work");
    require(chdir((scratch / "work").c_str()) == 0, "cannot enter the scratch directory");
    // The program's lines would only slow the run; findings go to stderr.
    require(std::freopen("/dev/null", "w", stdout) != nullptr, "cannot silence standard output");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(imagePath.c_str(), "wb");
    require(file != nullptr, "cannot create the image file");
    require(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write the image file");
    require(std::fclose(file) == 0, "cannot close the image file");

    char programName[] = "d88cut";
    std::vector<char> path(imagePath.begin(), imagePath.end());
    path.push_back('\0');
    char* argv[] = {programName, path.data(), nullptr};
    require(runProgram(2, argv) == 0, "the run on an image that opens did not end with 0");

    const std::vector<std::uint8_t> after = readImage();
    require(after.size() == size && (size == 0 || std::memcmp(after.data(), data, size) == 0),
            "the image was changed");
    checkAndClearOutputs();
    require(namesIn(scratch.c_str()) == std::set<std::string>{"image.d88", "work"},
            "a file was written outside the working directory");
    return 0;
}
