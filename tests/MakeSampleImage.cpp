// Writes a sample D88 image: a Disk A whose sectors hold their own track and
// sector number as text ("T28 R07 " repeated), followed by a Disk B.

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
        const Bytes diskB = DiskBuilder().name("SAMPLE DISK B").bootSector(0x7F).build();
        writeFile(argv[1], concat({diskA().name("SAMPLE DISK A").build(), diskB}));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_sample_image: %s\n", error.what());
        return 1;
    }
    return 0;
}
