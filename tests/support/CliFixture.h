#pragma once

// What the black-box tests of d88cut share: the program's console texts as
// bytes, the six files of a complete Disk A, byte comparison with a hex dump,
// and a fixture that runs the real executable in a fresh directory.
//
// D88CUT_EXE names another executable to test (a Windows build, say), and
// D88CUT_LAUNCHER a command that runs it, split at its spaces ("wine", or
// "valgrind --error-exitcode=99 ...").

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"

Bytes text(const std::string& s);

inline const Bytes openFailureText = {0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0,
                                      0x83, 0x49, 0x81, 0x5B, 0x83, 0x76, 0x83, 0x93, 0x82, 0xC5,
                                      0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, 0x2E, 0x0A};
inline const Bytes diskALine = {0x44, 0x69, 0x73, 0x6B, 0x20, 0x41, 0x82, 0xF0, 0x94, 0x46, 0x8E,
                                0xAF, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB5, 0x82, 0xBD, 0x2E, 0x0A};
inline const Bytes diskBLine = {0x44, 0x69, 0x73, 0x6B, 0x20, 0x42, 0x82, 0xF0, 0x94, 0x46, 0x8E,
                                0xAF, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB5, 0x82, 0xBD, 0x2E, 0x0A};

Bytes cutting(const std::string& name);

// The six cutting lines of a complete Disk A, in order.
inline const Bytes allSixCut = concat({cutting("DRIVER"), cutting("MUS00"), cutting("MUS01"), cutting("MUS02"),
                                       cutting("MUS03"), cutting("MUS04")});

// The six files of a complete Disk A and the sectors each one holds.
std::map<std::string, Bytes> diskAFiles(char mark = 'T');

::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected);

class CliFixture : public ::testing::Test {
protected:
    CliFixture();

    std::filesystem::path workDir() const { return dir.path() / "work"; }
    std::filesystem::path imageDir() const { return dir.path() / "images"; }

    // Writes an image beside the working directory and gives its path.
    std::string image(const Bytes& bytes, const std::string& name = "image.d88");

    // Runs the tool with these arguments after its name.
    ProcessResult run(const std::vector<std::string>& arguments);
    ProcessResult runOn(const Bytes& imageBytes) { return run({image(imageBytes)}); }

    std::set<std::string> filesLeft() const;
    Bytes fileLeft(const std::string& name) const { return readFile(workDir() / name); }
    // The working directory holds exactly these files with these bytes.
    void expectFiles(const std::map<std::string, Bytes>& expected) const;

    bool launched() const { return launcher.has_value(); }

    TempDir dir;
    std::filesystem::path program;
    std::optional<std::string> launcher;
};
