/*
 * Gives each test a work folder and an images folder inside its own temporary directory and runs
 * the chosen executable with the work folder as current directory. The constructor picks the
 * executable and an optional launcher from the environment, and the run methods then build an
 * argument vector and hand it to runProcess. Images are written outside the work folder, so
 * filesLeft and expectFiles do not see a test's inputs. The FIFO helper places its own output FIFO
 * in the work folder and has to take it away again.
 */
#include "tests/support/ProgramTest.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/ByteCompare.h"

namespace {

// Gives the same empty string for an unset variable and for one set to nothing, so callers treat
// both as not given.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

ProgramTest::ProgramTest(const std::filesystem::path& defaultExe, const char* exeVariable)
{
    std::filesystem::create_directory(workDir());
    std::filesystem::create_directory(imageDir());
    const std::string exe = environment(exeVariable);
    program = exe.empty() ? defaultExe : std::filesystem::path(exe);
    const std::string launcherName = environment("D88CUT_LAUNCHER");
    if (!launcherName.empty()) {
        launcher = launcherName;
    }
}

std::string ProgramTest::image(const Bytes& bytes, const std::string& name)
{
    const std::filesystem::path path = imageDir() / name;
    writeFile(path, bytes);
    return path.string();
}

void ProgramTest::put(const std::string& relative, const Bytes& bytes) const
{
    const std::filesystem::path path = imageDir() / relative;
    std::filesystem::create_directories(path.parent_path());
    writeFile(path, bytes);
}

ProcessResult ProgramTest::run(const std::vector<std::string>& arguments, const std::filesystem::path& outputTo)
{
    ProcessOptions options;
    options.outputTo = outputTo;
    return run(arguments, options);
}

ProcessResult ProgramTest::run(const std::vector<std::string>& arguments, const ProcessOptions& options)
{
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(program, argv, workDir(), launcher, options);
}

ProcessResult ProgramTest::runUnprivileged(const std::vector<std::string>& arguments, ProcessOptions options)
{
    namespace fs = std::filesystem;
    // Entering a folder needs the execute bit on everything above it, so one closed parent stops
    // the run before it starts. The root is its own parent_path, hence the break below; without it
    // the loop would not end.
    for (fs::path above = dir.path().parent_path(); !above.empty(); above = above.parent_path()) {
        if ((fs::status(above).permissions() & fs::perms::others_exec) == fs::perms::none) {
            throw std::runtime_error("the unprivileged user cannot enter " + above.string() +
                                     "; set TMPDIR to a folder that every user may enter");
        }
        if (above == above.root_path()) {
            break;
        }
    }
    const fs::path copy = dir.path() / "program" / program.filename();
    // The copy is made on the first call and reused by later ones of the same test.
    if (!fs::exists(copy)) {
        fs::create_directory(copy.parent_path());
        fs::copy_file(program, copy);
    }
    const fs::perms reach = fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec;
    // Bits are only added, on each call, and none of them is a write bit: a test whose program
    // must create files in the work folder has to open that itself.
    for (const fs::path& path : {dir.path(), imageDir(), workDir(), copy.parent_path(), copy}) {
        fs::permissions(path, reach, fs::perm_options::add);
    }
    std::vector<std::string> argv = {copy.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    options.runAs = RunAs::unprivilegedUser();
    return runProcess(copy, argv, workDir(), launcher, options);
}

std::set<std::string> ProgramTest::filesLeft() const { return namesIn(workDir()); }

void ProgramTest::expectFiles(const std::map<std::string, Bytes>& expected) const
{
    std::set<std::string> names;
    for (const auto& [name, bytes] : expected) {
        names.insert(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameBytes(fileLeft(name), bytes));
    }
    // The loop above checks only the expected names; comparing the sets also catches files that
    // nobody expected.
    EXPECT_EQ(filesLeft(), names);
}

bool ProgramTest::runWithFifoSwapped(const std::vector<std::string>& arguments, const std::string& folder,
                                     const std::string& name, const Bytes& bytes, ProcessResult& result,
                                     Bytes& output)
{
    put(name, bytes);
    const std::filesystem::path fifo = imageDir() / "fifo";
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        return false;
    }
    bool swapped = false;
    ProcessOptions options = heldOutput(workDir() / "out", [&] {
        // The rename puts the FIFO in place of the regular file in one step, so the name exists
        // throughout.
        std::filesystem::rename(fifo, imageDir() / name);
        swapped = true;
    }, output);
    options.timeout = std::chrono::seconds(60);
    std::vector<std::string> all = arguments;
    all.emplace_back("--summary");
    all.push_back(folder);
    result = run(all, options);
    // Without this, the output FIFO would show up in filesLeft.
    std::filesystem::remove(workDir() / "out");
    std::filesystem::remove(imageDir() / name);
    return swapped;
}
