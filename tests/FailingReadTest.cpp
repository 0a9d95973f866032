// Runs the built d88cut and d88info on an image whose reads the system
// refuses, as a failing disk or a broken share refuses them: the image is
// served by a file system of its own (FailingReadMount) that fails every
// read reaching a given byte with EIO. A refused read is said, with the
// system's reason, and never taken for the end of the image.
//
// D88CUT_EXE and D88INFO_EXE name other executables to test, and
// D88CUT_LAUNCHER a command that runs them (valgrind with its options).

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "d88/DiskHeader.h"
#include "info/facts/Sha1.h"
#include "tests/support/ByteCompare.h"
#include "tests/support/CutExpectations.h"
#include "tests/support/FailingReadMount.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InfoOutput.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ProgramTest.h"

namespace {

std::filesystem::path programFrom(const char* variable, const char* builtOne)
{
    const char* named = std::getenv(variable);
    return named != nullptr && *named != '\0' ? std::filesystem::path(named) : std::filesystem::path(builtOne);
}

class FailingReadTest : public ProgramTest {
protected:
    FailingReadTest()
        : ProgramTest(D88CUT_DEFAULT_EXE, "D88CUT_EXE"), info(programFrom("D88INFO_EXE", D88INFO_DEFAULT_EXE))
    {
    }

    // The six files of a Disk A as an earlier run might have left them,
    // and nothing else, in the working directory.
    void putOlderFiles() const
    {
        std::filesystem::remove_all(workDir());
        std::filesystem::create_directory(workDir());
        for (const auto& [name, bytes] : olderFiles()) {
            writeFile(workDir() / name, bytes);
        }
    }

    static std::map<std::string, Bytes> olderFiles()
    {
        std::map<std::string, Bytes> older;
        for (const auto& [name, bytes] : diskAFiles()) {
            older[name] = text("an older " + name);
        }
        return older;
    }

    ProcessResult runProgram(const std::filesystem::path& exe, const std::vector<std::string>& arguments,
                             bool errorsWithOutput)
    {
        std::vector<std::string> argv = {exe.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProcessOptions options;
        options.errorsWithOutput = errorsWithOutput;
        options.timeout = std::chrono::seconds(60);
        return runProcess(exe, argv, workDir(), launcher, options);
    }

    std::filesystem::path info;
};

// Where a disk's track starts in a one-disk image.
std::uint64_t trackStartIn(const Bytes& image, int track)
{
    return DiskHeader::trackOffset(image.data(), track);
}

// A piece of what a program prints, on the stream it goes to.
struct Printed {
    bool onError;
    Bytes bytes;
};

Bytes outOf(const std::vector<Printed>& printed, bool onError)
{
    Bytes bytes;
    for (const Printed& piece : printed) {
        if (piece.onError == onError) {
            bytes.insert(bytes.end(), piece.bytes.begin(), piece.bytes.end());
        }
    }
    return bytes;
}

Bytes allOf(const std::vector<Printed>& printed)
{
    Bytes bytes;
    for (const Printed& piece : printed) {
        bytes.insert(bytes.end(), piece.bytes.begin(), piece.bytes.end());
    }
    return bytes;
}

Printed out(const Bytes& bytes) { return {false, bytes}; }
Printed out(const std::string& line) { return {false, text(line)}; }
Printed err(const Bytes& bytes) { return {true, bytes}; }
Printed err(const std::string& line) { return {true, text(line)}; }

// The text of an object's key; "(none)" when it has no such key, so that a
// check fails without ending the test.
std::string textAt(const JsonValue& object, const std::string& key)
{
    return object.has(key) ? object[key].text : "(none)";
}

// The one JSON line of output, read back; a failure of the test, not its
// end, when there is not one line of JSON.
bool oneJsonLine(const std::string& output, JsonValue& object)
{
    const std::vector<std::string> lines = linesOf(output);
    if (lines.size() != 1) {
        ADD_FAILURE() << "not one line: " << output;
        return false;
    }
    try {
        object = parseJson(lines[0]);
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what() << ": " << output;
        return false;
    }
    return true;
}

// The line of a report whose first characters are start; empty when none.
std::string lineStarting(const std::string& report, const std::string& start)
{
    const std::vector<std::string> lines = linesOf(report);
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&start](const std::string& line) { return line.rfind(start, 0) == 0; });
    return found != lines.end() ? *found : std::string();
}

// Each program on a complete Disk A served whole, with reads failing from
// track 30's first byte on (in MUS00's run, before MUS01 to MUS04), and
// with no read succeeding. d88cut writes what it read whole (DRIVER), says
// of each later file that it was not written, with the system's reason,
// and leaves the older file of its name as it stood and no temporary;
// d88info says the image could not be read and shows no failed cut as a
// short one. Either fails the run.
TEST_F(FailingReadTest, RefusedReadsAreSaidAndNeverTakenForTheEnd)
{
    const Bytes imageBytes = diskA().build();
    const std::filesystem::path backing = image(imageBytes);
    const std::uint64_t track30 = trackStartIn(imageBytes, 30);
    ASSERT_GT(track30, trackStartIn(imageBytes, 29));
    const FailingReadMount fromTrack30(backing, track30);
    const FailingReadMount fromStart(backing, 0);
    const FailingReadMount never(backing, FailingReadMount::neverFails);
    for (const FailingReadMount* disk : {&fromTrack30, &fromStart, &never}) {
        if (!disk->mounted()) {
            GTEST_SKIP() << disk->whyNot();
        }
    }
    const std::string failsAt30 = fromTrack30.file().string();
    const std::string failsAt0 = fromStart.file().string();
    const std::string whole = never.file().string();

    const std::map<std::string, Bytes> older = olderFiles();
    std::map<std::string, Bytes> driverCut = older;
    driverCut["DRIVER"] = diskAFiles()["DRIVER"];
    std::vector<Printed> cutFromTrack30 = {out(diskALine), out(cutting("DRIVER"))};
    for (const char* name : {"MUS00", "MUS01", "MUS02", "MUS03", "MUS04"}) {
        cutFromTrack30.push_back(out(cutting(name)));
        cutFromTrack30.push_back(err(notWritten(name, "Input/output error")));
    }
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0, imageBytes.data(), static_cast<uInt>(imageBytes.size())));
    const std::string infoCannotRead = "d88info: cannot read the image '";
    const std::string ioError = "': input/output error\n";

    // A report's checks where its text is not given whole.
    const auto reportOfTrack30 = [&](const std::string& report) {
        const std::vector<std::string> lines = linesOf(report);
        ASSERT_GE(lines.size(), 1U);
        EXPECT_EQ(lines[0], failsAt30 + ": 1 disk");
        const std::string driver = lineStarting(report, "    DRIVER ");
        const Bytes driverBytes = diskAFiles()["DRIVER"];
        EXPECT_EQ(driver, "    DRIVER  track 28 sector 7   2560 bytes  sha1 " +
                              hexDigits(Sha1::of(driverBytes.data(), driverBytes.size())).substr(0, 12) + "  complete");
        for (const char* name : {"MUS00", "MUS01", "MUS02", "MUS03", "MUS04"}) {
            SCOPED_TRACE(name);
            const std::string line = lineStarting(report, std::string("    ") + name + " ");
            ASSERT_FALSE(line.empty()) << report;
            EXPECT_EQ(line.find("sha1"), std::string::npos) << line;
            EXPECT_EQ(line.find("complete"), std::string::npos) << line;
            EXPECT_EQ(line.find("ends early"), std::string::npos) << line;
        }
        EXPECT_EQ(report.find("zero bytes"), std::string::npos) << report;
    };
    const auto jsonOfTrack30 = [&](const std::string& output) {
        JsonValue object;
        ASSERT_TRUE(oneJsonLine(output, object));
        EXPECT_EQ(textAt(object, "path"), failsAt30);
        ASSERT_TRUE(object.has("disks"));
        ASSERT_EQ(object["disks"].items.size(), 1U);
        ASSERT_TRUE(object["disks"][0].has("cuts"));
        const JsonValue& cuts = object["disks"][0]["cuts"];
        ASSERT_EQ(cuts.items.size(), 6U);
        EXPECT_EQ(textAt(cuts[0], "file"), "DRIVER");
        EXPECT_EQ(textAt(cuts[0], "state"), "complete");
        EXPECT_EQ(textAt(cuts[0], "bytesRead"), "2560");
        for (std::size_t i = 1; i < 6; ++i) {
            SCOPED_TRACE(textAt(cuts[i], "file"));
            EXPECT_NE(textAt(cuts[i], "state"), "complete");
            EXPECT_NE(textAt(cuts[i], "state"), "short");
            EXPECT_FALSE(cuts[i].has("sha1"));
        }
    };
    const auto jsonOfStart = [&](const std::string& output) {
        JsonValue object;
        ASSERT_TRUE(oneJsonLine(output, object));
        EXPECT_EQ(object.keys, (std::vector<std::string>{"path", "reason"}));
        EXPECT_EQ(textAt(object, "path"), failsAt0);
        EXPECT_EQ(textAt(object, "reason"), "input/output error");
        EXPECT_FALSE(object.has("crc32"));
        EXPECT_FALSE(object.has("sha1"));
    };

    struct Case {
        const char* name;
        bool cut;  // d88cut, else d88info
        std::vector<std::string> arguments;
        int exitStatus;
        // What the run prints, in the order it prints it.
        std::vector<Printed> printed;
        // Checks of standard output in place of printed's, where that is
        // not given whole.
        std::function<void(const std::string&)> checkOutput;
        std::map<std::string, Bytes> filesLeft;
    };
    const Case cases[] = {
        {"d88cut, no read fails", true, {whole}, 0, {out(diskALine), out(allSixCut)}, {}, diskAFiles()},
        {"d88cut, reads fail from track 30 on", true, {failsAt30}, 1, cutFromTrack30, {}, driverCut},
        {"d88cut, no read succeeds", true, {failsAt0}, 1,
         {err(std::string("d88cut: the image could not be read: Input/output error\n"))}, {}, older},
        {"d88info --summary --hash, no read fails", false, {"--summary", "--hash", whole}, 0,
         {out(summaryRow(" 1  A 6/6", "DISK A", std::string(crc) + "  " + whole) + totals(1, 1, 0, 0, 0))}, {},
         older},
        {"d88info, no read succeeds", false, {failsAt0}, 1, {err(infoCannotRead + failsAt0 + ioError)}, {}, older},
        {"d88info --summary, no read succeeds", false, {"--summary", failsAt0}, 1,
         {out(unreadableRow(failsAt0)), err(infoCannotRead + failsAt0 + ioError), out(totals(1, 0, 0, 0, 1))},
         {}, older},
        {"d88info --json --hash, no read succeeds", false, {"--json", "--hash", failsAt0}, 1, {}, jsonOfStart,
         older},
        {"d88info, reads fail from track 30 on", false, {failsAt30}, 1, {err(infoCannotRead + failsAt30 + ioError)},
         reportOfTrack30, older},
        {"d88info --json, reads fail from track 30 on", false, {"--json", failsAt30}, 1, {}, jsonOfTrack30, older},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path& exe = c.cut ? program : info;
        putOlderFiles();
        const ProcessResult result = runProgram(exe, c.arguments, false);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        if (c.checkOutput) {
            c.checkOutput(asText(result.out));
        } else {
            EXPECT_TRUE(sameBytes(result.out, outOf(c.printed, false)));
        }
        EXPECT_TRUE(sameBytes(result.err, outOf(c.printed, true)));
        expectFiles(c.filesLeft);

        // Both streams in one, each line after the ones it follows.
        if (c.cut) {
            SCOPED_TRACE("both streams in one capture");
            putOlderFiles();
            const ProcessResult together = runProgram(exe, c.arguments, true);
            EXPECT_EQ(together.exitStatus, c.exitStatus);
            EXPECT_TRUE(sameBytes(together.out, allOf(c.printed)));
            expectFiles(c.filesLeft);
        }
    }
}

}  // namespace
