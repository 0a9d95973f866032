// The program run in this process on a Disk A with each of its header bytes
// flipped in turn: no flip may crash or hang it, make it print anything but
// its own lines, write anything but the six files, or change the image.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ByteCompare.h"
#include "tests/support/CutExpectations.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/InProcess.h"
#include "tests/support/Process.h"

namespace {

constexpr std::size_t headerSize = 0x2B0;
constexpr std::size_t sectorSize = 16 + 256;  // header and data of one sector of diskA()

// True when out is a sequence of the lines the program may print.
bool onlyKnownLines(const Bytes& out)
{
    static const std::vector<Bytes> known = {diskALine,          diskBLine,         cutting("DRIVER"),
                                             cutting("MUS00"),   cutting("MUS01"),  cutting("MUS02"),
                                             cutting("MUS03"),   cutting("MUS04")};
    std::size_t at = 0;
    while (at < out.size()) {
        bool matched = false;
        for (const Bytes& line : known) {
            if (out.size() - at >= line.size() && std::equal(line.begin(), line.end(), out.begin() + static_cast<std::ptrdiff_t>(at))) {
                at += line.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            return false;
        }
    }
    return true;
}

TEST(BadImageSweep, NoFlippedHeaderByteOfDiskABreaksTheProgram)
{
    const Bytes original = diskA().build();
    // Every byte of the disk header and of each of the 81 sector headers.
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at < headerSize; ++at) {
        positions.push_back(at);
    }
    for (std::size_t sector = headerSize; sector < original.size(); sector += sectorSize) {
        for (std::size_t at = sector; at < sector + 16; ++at) {
            positions.push_back(at);
        }
    }
    ASSERT_EQ(positions.size(), headerSize + std::size_t{81} * 16);

    const std::map<std::string, Bytes> six = diskAFiles();
    TempDir dir;
    const std::filesystem::path work = dir.path() / "work";
    const std::filesystem::path imagePath = dir.path() / "image.d88";
    std::filesystem::create_directory(work);
    for (const std::size_t at : positions) {
        Bytes flipped = original;
        flipped[at] = static_cast<std::uint8_t>(~flipped[at]);
        writeFile(imagePath, flipped);

        const InProcessRun result = runProgramInProcess(imagePath.string(), work);

        SCOPED_TRACE("byte " + std::to_string(at));
        ASSERT_EQ(result.exitStatus, 0);
        ASSERT_TRUE(result.err.empty());
        ASSERT_TRUE(onlyKnownLines(result.out)) << std::string(result.out.begin(), result.out.end());
        ASSERT_TRUE(sameBytes(readFile(imagePath), flipped));
        ASSERT_EQ(namesIn(dir.path()), (std::set<std::string>{"image.d88", "work"}));
        // Only the six names, each of its full length.
        for (const std::string& name : namesIn(work)) {
            ASSERT_EQ(six.count(name), 1U) << name;
            ASSERT_EQ(std::filesystem::file_size(work / name), six.at(name).size()) << name;
            std::filesystem::remove(work / name);
        }
    }
}

}  // namespace
