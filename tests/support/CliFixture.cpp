/*
 * Runs the tool as a real child process and compares its console bytes and files with expected
 * ones. Each fixture object owns a fresh temporary directory with two subdirectories: images go
 * into one and the tool runs in the other, so that the input image does not count among the files
 * left. A test stores an image, runs the tool on its path, then checks what is left. The expected
 * contents come from the same pattern generator that fills the images.
 */
#include "CliFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes cutting(const std::string& name) { return text("cutting ... " + name + "\n"); }

// The MUS files are contiguous: MUS00 takes R 11 to 16 of track 29 and R 1 to 12 of track 30, and
// MUS01 goes on at R 13.
std::map<std::string, Bytes> diskAFiles(char mark)
{
    return {
        {"DRIVER", runPattern(28, 7, 10, mark)}, {"MUS00", runPattern(29, 11, 18, mark)},
        {"MUS01", runPattern(30, 13, 7, mark)},  {"MUS02", runPattern(31, 4, 6, mark)},
        {"MUS03", runPattern(31, 10, 3, mark)},  {"MUS04", runPattern(31, 13, 9, mark)},
    };
}

namespace {

std::string hexDump(const Bytes& bytes)
{
    std::string out;
    const std::size_t shown = std::min<std::size_t>(bytes.size(), 64);
    for (std::size_t i = 0; i < shown; ++i) {
        // Two hex digits, the space and the terminating zero fill the four bytes exactly.
        char part[4];
        std::snprintf(part, sizeof part, "%02X ", bytes[i]);
        out += part;
    }
    if (shown < bytes.size()) {
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return out;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << "bytes differ at offset " << at << "\n  actual:   " << hexDump(actual)
                                         << "\n  expected: " << hexDump(expected);
}

CliFixture::CliFixture()
{
    std::filesystem::create_directory(workDir());
    std::filesystem::create_directory(imageDir());
    const std::string exe = environment("D88CUT_EXE");
    program = exe.empty() ? std::filesystem::path(D88CUT_DEFAULT_EXE) : std::filesystem::path(exe);
    const std::string launcherCommand = environment("D88CUT_LAUNCHER");
    // An unset variable and an empty one both leave launcher without a value, so launched() is
    // false.
    if (!launcherCommand.empty()) {
        launcher = launcherCommand;
    }
}

std::string CliFixture::image(const Bytes& bytes, const std::string& name)
{
    const std::filesystem::path path = imageDir() / name;
    writeFile(path, bytes);
    return path.string();
}

ProcessResult CliFixture::run(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(program, argv, workDir(), launcher);
}

std::set<std::string> CliFixture::filesLeft() const
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(workDir())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void CliFixture::expectFiles(const std::map<std::string, Bytes>& expected) const
{
    std::set<std::string> names;
    for (const auto& [name, bytes] : expected) {
        names.insert(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameBytes(fileLeft(name), bytes));
    }
    // The loop looks only at the expected names; comparing the sets also catches files that should
    // not be there.
    EXPECT_EQ(filesLeft(), names);
}
