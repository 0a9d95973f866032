// Writes a sample D88 image: a Disk A whose sectors hold their own track and
// sector number as text ("T28 R07 " repeated), followed by a Disk B named
// in Shift_JIS, as a Japanese machine names its disks.

#include <cstdio>
#include <exception>

#include "tests/support/ImageBuilder.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_image OUTPUT.d88\n");
        return 2;
    }
    try {
        // 見本ディスクＢ, "sample disk B"
        const Bytes name = {0x8C, 0xA9, 0x96, 0x7B, 0x83, 0x66, 0x83, 0x42, 0x83, 0x58, 0x83, 0x4E, 0x82, 0x61};
        const Bytes diskB = DiskBuilder().rawName(name).bootSector(0x7F).build();
        writeFile(argv[1], concat({diskA().name("SAMPLE DISK A").build(), diskB}));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_sample_image: %s\n", error.what());
        return 1;
    }
    return 0;
}
