#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"
#include "tests/support/Process.h"

// Whether the programs run under AddressSanitizer or ThreadSanitizer (the
// tests are built as they are), whose shadow memory no limit of the
// address space leaves room for; as GCC and clang each tell it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool shadowMemorySanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool shadowMemorySanitizer = true;
#else
inline constexpr bool shadowMemorySanitizer = false;
#endif
#else
inline constexpr bool shadowMemorySanitizer = false;
#endif

// Whether the programs run under AddressSanitizer, whose leak check at the
// end of a run needs a thread of its own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool leakCheckAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool leakCheckAtExit = true;
#else
inline constexpr bool leakCheckAtExit = false;
#endif
#else
inline constexpr bool leakCheckAtExit = false;
#endif

// A fixture that runs one built program in a fresh working directory, with
// its images in a folder beside it, and looks at what the run left there.
//
// The environment variable named by exeVariable names another executable to
// test (a Windows build, say), and D88CUT_LAUNCHER a command that runs it,
// split at its spaces (wine, or valgrind with its options).
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest(const std::filesystem::path& defaultExe, const char* exeVariable);

    std::filesystem::path workDir() const { return dir.path() / "work"; }
    std::filesystem::path imageDir() const { return dir.path() / "images"; }

    // Writes an image beside the working directory and gives its path.
    std::string image(const Bytes& bytes, const std::string& name = "image.d88");
    // Writes a file of the images folder, with the folders on its way.
    void put(const std::string& relative, const Bytes& bytes) const;

    // Runs the program with these arguments after its name; its standard
    // output goes to outputTo when that is given.
    ProcessResult run(const std::vector<std::string>& arguments, const std::filesystem::path& outputTo = {});
    ProcessResult run(const std::vector<std::string>& arguments, const ProcessOptions& options);
    ProcessResult runOn(const Bytes& imageBytes) { return run({image(imageBytes)}); }
    // Runs the program as run does, but as the unprivileged user (see
    // RunAs): the one way a test drops privileges. It runs a copy of the
    // program in this test's folder, since the build may lie where only its
    // owner may enter (a clone under /root), and lets every user read and
    // enter this folder, the working directory and the images folder,
    // leaving their other modes as the test set them. Fails the test when a
    // folder above this one is closed to that user.
    ProcessResult runUnprivileged(const std::vector<std::string>& arguments, ProcessOptions options = {});

    // Runs the program with the arguments given, then "--summary" and the
    // path of folder, where the file name (of relative path name in the
    // images folder, written with bytes) is swapped for a FIFO while the
    // walk is held at a full pipe of standard output (see heldOutput): the
    // walk lists name as a regular file and finds a FIFO at its turn. What
    // the program wrote on standard output goes into output; false when the
    // swap was not made.
    bool runWithFifoSwapped(const std::vector<std::string>& arguments, const std::string& folder,
                            const std::string& name, const Bytes& bytes, ProcessResult& result, Bytes& output);

    std::set<std::string> filesLeft() const;
    Bytes fileLeft(const std::string& name) const { return readFile(workDir() / name); }
    void expectFiles(const std::map<std::string, Bytes>& expected) const;

    bool launched() const { return launcher.has_value(); }
    // Why a limit of the program's address space cannot be tried here, or
    // nullptr when it can: the limit is POSIX's setrlimit, a sanitizer's
    // shadow memory does not fit one, and a launcher (wine, valgrind) needs
    // more address space than it gives.
    const char* addressSpaceCannotBeLimited() const
    {
#ifdef _WIN32
        return "the address space is limited with POSIX's setrlimit";
#else
        if (shadowMemorySanitizer) {
            return "a sanitizer's shadow memory does not fit a limit of the address space";
        }
        return launched() ? "a launcher (wine, valgrind) needs more address space than the limit gives" : nullptr;
#endif
    }
    // A Windows build, run through wine.
    bool windowsBuild() const { return program.extension() == ".exe"; }

    TempDir dir;
    std::filesystem::path program;
    std::optional<std::string> launcher;
};
