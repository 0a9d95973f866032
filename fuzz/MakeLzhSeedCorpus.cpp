// Writes the LZH fuzzer's seed corpus into a directory: archives of D88
// images stored in every header level, with folders, Shift_JIS names and
// 64-bit sizes, and archives with one fault planted in each. fuzz/run.sh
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
    return all;
}

}  // namespace

// cppcheck-suppress constParameter ; main takes the argument vector as the system hands it
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_lzh_seed_corpus DIRECTORY\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds()) {
            writeFile(dir / (name + ".lzh"), bytes);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_lzh_seed_corpus: %s\n", error.what());
        return 1;
    }
    return 0;
}
