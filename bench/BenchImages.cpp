/*
 * Builds whole disk images in memory, track by track. Each builder places the boot sector itself,
 * because its first byte decides how the disk is recognised, then fills the other sectors with
 * patterned data.
 */
#include "bench/BenchImages.h"

#include "bench/IdealLayout.h"
#include "rules/Recognition.h"

namespace {

// The track index splits into cylinder and head: track 5 gives 2 and 1.
SectorPlan plannedSector(int track, int r, int sizeCode, Bytes data)
{
    return sectorPlan(static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
                      static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(sizeCode), std::move(data));
}

}  // namespace

Bytes fullDiskA(int tracks, char mark)
{
    DiskBuilder disk;
    disk.name("FULL DISK A");
    Bytes boot = sectorPattern(0, 1, bootSectorSize, mark);
    boot[0] = diskABootByte;
    disk.sector(0, plannedSector(0, 1, 1, boot));
    disk.sectors(0, 2, static_cast<int>(idealSectorsPerTrack), mark);
    for (int track = 1; track < tracks; ++track) {
        disk.sectors(track, 1, static_cast<int>(idealSectorsPerTrack), mark);
    }
    return disk.build();
}

Bytes fullOtherDisk(int tracks, int perTrack, int sizeCode)
{
    DiskBuilder disk;
    disk.name("FULL OTHER");
    Bytes boot = sectorPattern(0, 1, bootSectorSize);
    boot[0] = 0x00;
    disk.sector(0, plannedSector(0, 1, 1, boot));
    for (int track = 0; track < tracks; ++track) {
        // Track 0 starts at R 2, since the boot sector already holds R 1.
        for (int r = track == 0 ? 2 : 1; r <= perTrack; ++r) {
            disk.sector(track, plannedSector(track, r, sizeCode, sectorPattern(track, r, 128 << sizeCode)));
        }
    }
    return disk.build();
}
