#include "info/InfoProgram.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "d88/D88Image.h"
#include "info/CutReport.h"
#include "info/Describe.h"
#include "info/TrackListing.h"
#include "rules/Console.h"
#include "rules/Recognition.h"

namespace {

// d88info's own reader and the buffer its sector reads land in.
D88Image infoImage;
std::uint8_t infoBuffer[readBufferSize];

constexpr char usageLine[] = "Usage: d88info [--tracks] IMAGE\n";

constexpr char helpText[] =
    "Usage: d88info [--tracks] IMAGE\n"
    "\n"
    "Shows what a D88 image holds and what d88cut makes of it, reading it\n"
    "through the same reader, disk recognition and cut table. Nothing is\n"
    "written.\n"
    "\n"
    "For every disk (the first 64, as d88cut): its index, file offset, size,\n"
    "media type, name, the tracks present, and the first byte of its boot\n"
    "sector (track 0, C 0 H 0 R 1 N 1) with what d88cut makes of it: Disk A\n"
    "(0xF3), Disk B (0x7F), passed over, or no readable boot sector.\n"
    "For every Disk A: each of the six files d88cut cuts, in its order, and\n"
    "whether its run of sectors is complete, or which sector stops it.\n"
    "\n"
    "  --tracks  also list the sectors of every track present, in track\n"
    "            order with their data sizes, and say what is unusual:\n"
    "            a size code that differs from the data size, the same\n"
    "            identification twice, a sector count that does not fit\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 when the image was read, 1 when it cannot be opened or\n"
    "the command line is wrong.\n";

int commandLineError(const std::string& problem)
{
    std::fprintf(stderr, "d88info: %s\n", problem.c_str());
    writeText(stderr, usageLine);
    std::fprintf(stderr, "d88info --help explains the command.\n");
    return 1;
}

// "0, 28-32": the present tracks as ranges of track indexes.
std::string presentTracks(const D88Image& image, std::int32_t& count)
{
    std::string out;
    count = 0;
    for (std::int32_t t = 0; t < D88Image::trackCount; ++t) {
        if (image.trackOffsetAt(t) == 0) {
            continue;
        }
        std::int32_t last = t;
        while (last + 1 < D88Image::trackCount && image.trackOffsetAt(last + 1) != 0) {
            ++last;
        }
        count += last - t + 1;
        out += (out.empty() ? "" : ", ") + std::to_string(t);
        if (last > t) {
            out += "-" + std::to_string(last);
        }
        t = last;
    }
    return out;
}

void reportBootSector(D88Image& reader, DiskKind kind)
{
    const unsigned first = infoBuffer[0];
    switch (kind) {
    case DiskKind::diskA:
        std::printf("  boot sector: first byte 0x%02X, Disk A: d88cut cuts its files\n", first);
        break;
    case DiskKind::diskB:
        std::printf("  boot sector: first byte 0x%02X, Disk B: d88cut reports it and cuts nothing\n", first);
        break;
    case DiskKind::passedOver:
        std::printf("  boot sector: first byte 0x%02X, not a Disk A or B: d88cut passes it over\n", first);
        break;
    case DiskKind::noBootSector: {
        const std::string why = whyUnreadable(reader, infoBuffer, {0, 0, 0, 1}, 1, bootSectorSize);
        std::printf("  boot sector: none readable, d88cut passes the disk over\n    %s\n", why.c_str());
        break;
    }
    }
}

void reportDisk(std::int32_t index, bool tracks)
{
    const DiskKind kind = recogniseDisk(infoImage, index, infoBuffer);
    const auto offset = static_cast<unsigned long>(infoImage.diskOffsetAt(index));
    std::printf("\nDisk %d \"%s\"\n", static_cast<int>(index), printableName(infoImage.diskName()).c_str());
    std::printf("  offset %lu (0x%lX), %lu bytes, media type 0x%02X\n", offset, offset,
                static_cast<unsigned long>(static_cast<std::uint32_t>(infoImage.currentDiskSize())),
                static_cast<unsigned>(infoImage.mediaType() & 0xFF));
    std::int32_t present = 0;
    const std::string which = presentTracks(infoImage, present);
    if (present == 0) {
        std::printf("  no tracks present\n");
    } else {
        std::printf("  %d track%s present: %s\n", static_cast<int>(present), present == 1 ? "" : "s",
                    which.c_str());
    }
    reportBootSector(infoImage, kind);
    if (kind == DiskKind::diskA) {
        reportCuts(infoImage, infoBuffer);
    }
    if (tracks) {
        listTracks(infoImage);
    }
}

}  // namespace

// cppcheck-suppress constParameter ; the argument vector as main hands it on
int runInfo(int argc, char* argv[])
{
    bool help = false;
    bool tracks = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0) {
            help = true;
        } else if (std::strcmp(argument, "--tracks") == 0) {
            tracks = true;
        } else if (argument[0] == '-' && argument[1] != '\0') {
            if (!help) {
                return commandLineError(std::string("unknown option '") + argument + "'");
            }
        } else if (path != nullptr) {
            if (!help) {
                return commandLineError("more than one image given");
            }
        } else {
            path = argument;
        }
    }
    if (help) {
        writeText(stdout, helpText);
        return 0;
    }
    if (path == nullptr) {
        return commandLineError("no image given");
    }
    if (!infoImage.open(path)) {
        std::fprintf(stderr, "d88info: cannot open the image '%s'\n", path);
        return 1;
    }

    const std::int32_t count = infoImage.diskCount();
    if (count == 0) {
        std::printf("%s: no disks (the file is shorter than a disk header)\n", path);
    } else {
        std::printf("%s: %d disk%s\n", path, static_cast<int>(count), count == 1 ? "" : "s");
    }
    if (count == D88Image::maxDisks) {
        std::printf("(an image's directory holds at most %d disks; d88cut visits none after them)\n",
                    D88Image::maxDisks);
    }
    for (std::int32_t index = 0; index < count; ++index) {
        reportDisk(index, tracks);
    }
    return 0;
}
