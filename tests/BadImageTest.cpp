// Truncated, corrupted and hostile images: each row of the table is run
// through the real executable and must give exactly the console bytes, exit
// status and files stated. No image may crash or hang the program, make it
// write outside its working directory or change the image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ByteCompare.h"
#include "tests/support/CutExpectations.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/ProgramTest.h"

namespace {

constexpr std::size_t headerSize = 0x2B0;
constexpr std::size_t sectorSize = 16 + 256;  // header and data of one sector of diskA()
// Where tracks 28 to 32 of diskA() begin: after the disk header, the boot
// sector and the 16 sectors of each track before.
constexpr std::size_t trackStart(int track)
{
    return headerSize + sectorSize + static_cast<std::size_t>(track - 28) * 16 * sectorSize;
}

Bytes cutAt(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The bytes of a run of sectors, then zeros up to length: a run that ended
// early.
Bytes shortRun(int track, int r, int sectorCount, std::size_t length)
{
    Bytes bytes = runPattern(track, r, sectorCount);
    bytes.resize(length, 0x00);
    return bytes;
}

// Disk A's line and the cutting lines of the named files.
Bytes diskAOut(const std::vector<std::string>& cut)
{
    Bytes out = diskALine;
    for (const std::string& name : cut) {
        const Bytes line = cutting(name);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::map<std::string, Bytes> withFiles(std::map<std::string, Bytes> files,
                                       const std::map<std::string, Bytes>& changed,
                                       const std::set<std::string>& removed = {})
{
    for (const auto& [name, bytes] : changed) {
        files[name] = bytes;
    }
    for (const std::string& name : removed) {
        files.erase(name);
    }
    return files;
}

Bytes repeated(const Bytes& part, int times)
{
    return concat(std::vector<Bytes>(static_cast<std::size_t>(times), part));
}

class BadImageTest : public ProgramTest {
protected:
    BadImageTest() : ProgramTest(D88CUT_DEFAULT_EXE, "D88CUT_EXE") {}
};

struct Row {
    const char* name;
    Bytes image;
    Bytes out;
    std::map<std::string, Bytes> files;
};

std::vector<Row> rows()
{
    const Bytes a = diskA().build();
    const Bytes b = DiskBuilder().bootSector(0x7F).build();
    const auto size = static_cast<std::uint32_t>(a.size());
    const std::map<std::string, Bytes> six = diskAFiles();
    const std::map<std::string, Bytes> noDriver = withFiles(six, {}, {"DRIVER"});
    const std::vector<std::string> allNames = {"DRIVER", "MUS00", "MUS01", "MUS02", "MUS03", "MUS04"};
    const std::vector<std::string> allButDriver = {"MUS00", "MUS01", "MUS02", "MUS03", "MUS04"};
    const auto sectorCount = [](std::uint16_t count) { return [count](SectorPlan& s) { s.sectorCount = count; }; };

    return {
        // ---- files too short for a disk
        {"empty file", {}, {}, {}},
        {"one byte", Bytes(1, 0xF3), {}, {}},
        {"one byte short of a disk header", cutAt(a, headerSize - 1), {}, {}},
        // The header is complete, so the disk counts, but track 0 lies past
        // the end of the file.
        {"disk header without tracks", cutAt(a, headerSize), {}, {}},
        {"second disk cut inside its header", cutAt(concat({a, b}), size + 300), diskAOut(allNames), six},

        // ---- disk size
        // Every track offset is then greater than the disk size: 64 disks at
        // offset 0 and not one sector read.
        {"disk size 0", diskA().diskSize(0).build(), {}, {}},
        {"disk size larger than the file", concat({diskA().diskSize(size + 1000).build(), b}), diskAOut(allNames),
         six},
        // Negative as a signed size: the walk ends after this disk, whose
        // tracks all pass as offsets below it.
        {"disk size with the top bit set", concat({diskA().diskSize(size | 0x80000000U).build(), b}),
         diskAOut(allNames), six},
        {"disk size with all bits set", concat({diskA().diskSize(0xFFFFFFFFU).build(), b}), diskAOut(allNames), six},
        // A negative size that leads back to the first disk: the walk takes
        // the two disks in turn until the directory is full.
        {"disk size leading back to the start",
         concat({b, DiskBuilder().bootSector(0x00).diskSize(0U - static_cast<std::uint32_t>(b.size())).build()}),
         repeated(diskBLine, 32), {}},

        // ---- track offsets
        // At the disk size the search reads the next disk's header as a
        // sector header; its sectorCount 0 ends the search.
        {"track offset equal to the disk size", concat({diskA().trackOffset(28, size).build(), b}),
         concat({diskAOut(allButDriver), diskBLine}), noDriver},
        {"track offset equal to the disk size at the end of the file", diskA().trackOffset(28, size).build(),
         diskAOut(allButDriver), noDriver},
        {"track offset one beyond the disk size", diskA().trackOffset(28, size + 1).build(), diskAOut(allButDriver),
         noDriver},
        {"track offset 2^31 - 1", diskA().trackOffset(28, 0x7FFFFFFFU).build(), diskAOut(allButDriver), noDriver},
        {"track offset 2^31", diskA().trackOffset(28, 0x80000000U).build(), diskAOut(allButDriver), noDriver},
        {"track offset with all bits set", diskA().trackOffset(28, 0xFFFFFFFFU).build(), diskAOut(allButDriver),
         noDriver},
        {"boot track far beyond the disk size", diskA().trackOffset(0, 0xFFFFFFF0U).build(), {}, {}},
        // Within a disk size of 2^32 - 1 the offset passes and the search
        // seeks 4 GiB into a small file.
        {"track offset far beyond the end of the file",
         diskA().diskSize(0xFFFFFFFFU).trackOffset(28, 0xFFFFFFF0U).build(), diskAOut(allButDriver), noDriver},

        // ---- boot sector
        {"Disk A on which nothing can be cut", DiskBuilder().bootSector(0xF3).build(), diskALine, {}},
        // Only the first byte counts, however few the sector holds.
        {"boot sector of one byte", DiskBuilder().sector(0, sectorPlan(0, 0, 1, 1, {0x7F})).build(), diskBLine, {}},
        // A count of 256 has a low byte of 0; the count is 16 bits.
        {"sectorCount 256 in the boot track", DiskBuilder().bootSector(0x7F).changeSectors(0, sectorCount(256)).build(),
         diskBLine, {}},

        // ---- sectorCount
        // MUS01 reads track 30 R 13 to 16, then track 31 from R 1.
        {"sectorCount 0", diskA().changeSectors(31, sectorCount(0)).build(), diskAOut({"DRIVER", "MUS00", "MUS01"}),
         withFiles(six, {{"MUS01", shortRun(30, 13, 4, 1792)}}, {"MUS02", "MUS03", "MUS04"})},
        {"sectorCount 1", diskA().changeSectors(31, sectorCount(1)).build(), diskAOut({"DRIVER", "MUS00", "MUS01"}),
         withFiles(six, {{"MUS01", shortRun(30, 13, 5, 1792)}}, {"MUS02", "MUS03", "MUS04"})},
        // The search for the missing R 16 runs on into track 32, whose 16th
        // header ends it.
        {"sectorCount 65535 reaching into the next track",
         diskA().changeSectors(31, sectorCount(65535)).removeSector(31, 16).build(), diskAOut(allNames),
         withFiles(six, {{"MUS04", shortRun(31, 13, 3, 2304)}})},
        // The search for the missing R 5 runs on to the end of the file.
        {"sectorCount 65535 reaching the end of the file",
         diskA().changeSectors(32, sectorCount(65535)).removeSector(32, 5).build(), diskAOut(allNames),
         withFiles(six, {{"MUS04", shortRun(31, 13, 8, 2304)}})},

        // ---- dataSize
        {"dataSize 0 on the first sector of a cut",
         diskA().changeSectors(28, [](SectorPlan& s) { s.data.resize(s.r == 7 ? 0 : 256); }).build(),
         diskAOut(allButDriver), noDriver},
        {"dataSize 0 inside a run",
         diskA().changeSectors(31, [](SectorPlan& s) { s.data.resize(s.r == 2 ? 0 : 256); }).build(),
         diskAOut(allNames), withFiles(six, {{"MUS01", shortRun(30, 13, 5, 1792)}})},
        // One byte short of the chunk ends the run as well.
        {"dataSize 255 inside a run",
         diskA().changeSectors(31, [](SectorPlan& s) { s.data.resize(s.r == 2 ? 255 : 256); }).build(),
         diskAOut(allNames), withFiles(six, {{"MUS01", shortRun(30, 13, 5, 1792)}})},
        // R 7 gives its 256 bytes; skipping its 65,535 bytes in the search
        // for R 8 leaves the file.
        {"dataSize 65535", diskA().changeSectors(28, [](SectorPlan& s) { s.dataSize = s.r == 7 ? 65535 : 256; }).build(),
         diskAOut(allNames), withFiles(six, {{"DRIVER", shortRun(28, 7, 1, 2560)}})},

        // ---- image cut short
        {"image cut inside a sector header", cutAt(a, trackStart(31) + 4 * sectorSize + 7),
         diskAOut({"DRIVER", "MUS00", "MUS01", "MUS02"}),
         withFiles(six, {{"MUS02", shortRun(31, 4, 1, 1536)}}, {"MUS03", "MUS04"})},
        // A sector whose data the file cuts short ends the run before it.
        {"image cut inside the first sector of a cut", cutAt(a, trackStart(31) + 3 * sectorSize + 16 + 100),
         diskAOut({"DRIVER", "MUS00", "MUS01"}), withFiles(six, {}, {"MUS02", "MUS03", "MUS04"})},
        {"image cut inside a sector of a run", cutAt(a, trackStart(31) + sectorSize + 16 + 100),
         diskAOut({"DRIVER", "MUS00", "MUS01"}),
         withFiles(six, {{"MUS01", shortRun(30, 13, 5, 1792)}}, {"MUS02", "MUS03", "MUS04"})},

        // ---- number of disks
        {"Disk A as the 64th disk and another as the 65th", concat({repeated(b, 63), a, diskA('S').build()}),
         concat({repeated(diskBLine, 63), diskAOut(allNames)}), six},
    };
}

TEST_F(BadImageTest, EachImageGivesExactlyItsOutputAndFiles)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const std::string path = image(row.image);
        const ProcessResult result = run({path});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.out, row.out));
        EXPECT_TRUE(sameBytes(result.err, {}));
        expectFiles(row.files);
        EXPECT_TRUE(sameBytes(readFile(path), row.image));
        // Nothing was written beside the working directory.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"images", "work"}));
        EXPECT_EQ(namesIn(imageDir()), (std::set<std::string>{"image.d88"}));
        std::filesystem::remove_all(workDir());
        std::filesystem::create_directory(workDir());
    }
}

}  // namespace
