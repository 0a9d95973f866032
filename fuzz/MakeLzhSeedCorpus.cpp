// Writes the LZH fuzzer's seed corpus into a directory: archives of D88
// images stored in every header level, with folders, Shift_JIS names and
// 64-bit sizes, and archives with one fault planted in each; and, for
// d88info's fuzzer, archives whose members are a whole Disk A and images of
// several disks, under names of every reading. A second directory, when
// named, gets d88info's large seed: a Disk A past 1 MiB, stored. fuzz/run.sh
// adds archives of jlha in every level and method where it is installed.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ImageBuilder.h"
#include "tests/support/LzhBuilder.h"

namespace {

std::vector<std::pair<std::string, Bytes>> seeds()
{
    // A small image keeps the seeds small: a boot sector and one track.
    const Bytes image = DiskBuilder().name("DISK").bootSector(0x7F).sectors(28, 1, 4).build();
    const Bytes text{'a', 'b', 'c'};

    std::vector<std::pair<std::string, Bytes>> all;
    for (const int level : {0, 1, 2}) {
        LzhEntryPlan folder = lzhMember("\x83\x66.d88", text, level);
        folder.folder = level == 0 ? "disks\\" : "disks\xFF";
        LzhEntryPlan sizes = lzhMember("big.d88", image, level);
        sizes.compressedSize64 = image.size();
        sizes.originalSize64 = image.size();
        LzhEntryPlan noCrc = lzhMember("plain.d88", text, level);
        noCrc.withHeaderCrc = false;
        all.emplace_back("stored-level" + std::to_string(level),
                         LzhBuilder().member(lzhMember("a.d88", image, level)).member(folder).member(noCrc).build());
        if (level != 0) {
            all.emplace_back("sizes-level" + std::to_string(level), LzhBuilder().member(sizes).build());
        }
    }
    LzhEntryPlan badCrc = lzhMember("crc.d88", image);
    badCrc.crc = 0;
    LzhEntryPlan lh1 = lzhMember("old.d88", text, 1);
    lh1.method = "-lh1-";
    LzhEntryPlan folder = lzhMember("folder", {});
    folder.method = "-lhd-";
    LzhEntryPlan checksum = lzhMember("sum.d88", text, 0);
    checksum.checksum = 0;
    LzhEntryPlan lie = lzhMember("lie.d88", text, 2);
    lie.originalSize = 100;
    all.emplace_back("faults", LzhBuilder().member(badCrc).member(lh1).member(folder).member(lie).member(checksum).build());
    all.emplace_back("no-end-marker", LzhBuilder().member(lzhMember("a.d88", text)).noEndMarker().build());

    // Whole images as members: a Disk A, and a Disk B beside a Disk A with a
    // cut short, under names in Shift_JIS, in UTF-8 and of raw bytes with a
    // C1 control and a newline.
    const Bytes diskAImage = diskA().build();
    DiskBuilder shortA = diskA('S');
    shortA.removeSector(31, 4);
    const Bytes twoDisks = concat({DiskBuilder().name("DISK B").bootSector(0x7F).build(), shortA.build()});
    all.emplace_back("disk-a", LzhBuilder().member(lzhMember("Disk A.d88", diskAImage)).build());
    all.emplace_back("disk-names", LzhBuilder()
                                       .member(lzhMember("\x83\x66\x83\x42\x83\x58\x83\x4E.d88", diskAImage, 0))
                                       .member(lzhMember("\xE3\x83\x87\xE3\x82\xA3.d88", twoDisks, 1))
                                       .member(lzhMember("raw\x85\n\xFF.d88", twoDisks))
                                       .build());
    return all;
}

}  // namespace

// cppcheck-suppress constParameter ; main takes the argument vector as the system hands it
int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_lzh_seed_corpus DIRECTORY [INFO-LARGE-SEEDS-DIRECTORY]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds()) {
            writeFile(dir / (name + ".lzh"), bytes);
        }
        if (argc == 3) {
            const std::filesystem::path large = argv[2];
            std::filesystem::create_directories(large);
            const Bytes largeImage = diskA().trailing(Bytes(std::size_t{1} << 20, 0)).build();
            writeFile(large / "large-disk-a.lzh", LzhBuilder().member(lzhMember("large.d88", largeImage)).build());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_lzh_seed_corpus: %s\n", error.what());
        return 1;
    }
    return 0;
}
