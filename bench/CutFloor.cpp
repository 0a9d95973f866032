// The floor of d88cut's job: what any program has to do to cut the files of
// an image whose layout it knows in advance. It reads no disk header and
// searches no track; it is told how many disks the image holds and how long
// each is, takes every disk to be in the ideal layout (IdealLayout.h), and
// makes one positioned read per sector: the boot sector of every disk, and
// for a Disk A the sectors of its six cuts. It prints d88cut's lines and
// writes d88cut's six files per Disk A, the same way d88cut writes them.
//
//   d88cut_floor IMAGE DISKS DISK-SIZE

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/IdealLayout.h"
#include "d88/D88Image.h"
#include "d88/SectorPosition.h"
#include "rules/Console.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"

namespace {

constexpr char diskAText[] = "Disk A" "\x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD" ".\n";
constexpr char diskBText[] = "Disk B" "\x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD" ".\n";

std::uint8_t buffer[transferBufferSize];

bool readAt(int fd, std::uint8_t* destination, std::int64_t size, std::int64_t position)
{
    return ::pread(fd, destination, static_cast<std::size_t>(size), static_cast<off_t>(position)) == size;
}

bool parseCount(const char* text, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= 0;
}

void cutDiskA(int fd, std::int64_t disk)
{
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    for (std::int32_t i = 0; i < count; ++i) {
        const CutRequest& cut = cuts[i];
        SectorPosition at{cut.track, cut.c, cut.h, cut.r};
        std::int64_t completed = 0;
        const std::int64_t wanted = cut.skip + cut.length;
        while (completed < wanted) {
            const std::int64_t chunk = std::min(idealSectorSize, wanted - completed);
            if (!readAt(fd, buffer + completed, chunk, disk + idealSectorData(at.track, at.r))) {
                std::fprintf(stderr, "d88cut_floor: the image is not in the ideal layout\n");
                std::exit(1);
            }
            completed += chunk;
            at = nextInRun(at, runFirstSector, runLastSector);
        }
        std::printf("cutting ... %s\n", cut.fileName);
        std::FILE* out = std::fopen(cut.fileName, "wb");
        if (out == nullptr) {
            continue;
        }
        std::fwrite(buffer + cut.skip, 1, static_cast<std::size_t>(cut.length), out);
        std::fclose(out);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    long long disks = 0;
    long long diskSize = 0;
    if (argc != 4 || !parseCount(argv[2], disks) || !parseCount(argv[3], diskSize) || diskSize == 0) {
        std::fprintf(stderr, "Usage: %s IMAGE DISKS DISK-SIZE\n", argc > 0 ? argv[0] : "d88cut_floor");
        return 1;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "d88cut_floor: cannot open %s\n", argv[1]);
        return 1;
    }
    for (long long index = 0; index < disks && index < D88Image::maxDisks; ++index) {
        const std::int64_t disk = index * diskSize;
        if (!readAt(fd, buffer, bootSectorSize, disk + idealSectorData(0, 1))) {
            continue;
        }
        if (buffer[0] == diskBBootByte) {
            writeText(stdout, diskBText);
        } else if (buffer[0] == diskABootByte) {
            writeText(stdout, diskAText);
            cutDiskA(fd, disk);
        }
    }
    ::close(fd);
    return 0;
}
