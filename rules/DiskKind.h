#pragma once

// What the disk loop makes of a disk, by its boot sector.
enum class DiskKind {
    noBootSector,  // no sector C 0 H 0 R 1 N 1 with data in track 0: passed over
    passedOver,    // a boot sector whose first byte marks neither disk
    diskA,         // first byte 0xF3: its files are cut
    diskB,         // first byte 0x7F: only reported
};
