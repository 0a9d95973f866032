// Writes the images of bench/compare.sh into a directory, and images.txt,
// one line per image: its file name, its number of disks and the size of
// each disk, which is all the floor program is told about it. The crafted
// images, whose searches walk on past their tracks' end, are listed in
// crafted.txt, one file name a line.
//
//   make_bench_images DIR

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchImages.h"
#include "tests/support/SearchPastTrackEnd.h"

namespace {

void writeImage(const std::filesystem::path& dir, std::FILE* list, const char* name, const std::vector<Bytes>& disks)
{
    writeFile(dir / name, concat(disks));
    std::fprintf(list, "%s %zu %zu\n", name, disks.size(), disks.front().size());
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s DIR\n", argc > 0 ? argv[0] : "make_bench_images");
        return 1;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        std::FILE* list = std::fopen((dir / "images.txt").string().c_str(), "w");
        if (list == nullptr) {
            std::fprintf(stderr, "cannot create %s\n", (dir / "images.txt").string().c_str());
            return 1;
        }
        // 64 full 2DD Disk A, each with sectors of its own mark, so that the
        // files left behind tell which disk was cut last.
        std::vector<Bytes> disks;
        disks.reserve(64);
        for (int i = 0; i < 64; ++i) {
            disks.push_back(fullDiskA(diskATracks2dd, static_cast<char>('A' + i % 26)));
        }
        writeImage(dir, list, "diska64.d88", disks);
        writeImage(dir, list, "diska.d88", {fullDiskA(diskATracks2d)});
        writeImage(dir, list, "other64.d88", std::vector<Bytes>(64, fullOtherDisk(154, 8, 3)));
        writeImage(dir, list, "other64-144.d88", std::vector<Bytes>(64, fullOtherDisk(160, 18, 2)));
        if (std::fclose(list) != 0) {
            std::fprintf(stderr, "cannot write images.txt\n");
            return 1;
        }
        // A Disk A whose tracks 28 to 32 start at the disk's end, followed by
        // 1 or 16 MiB of headers that end no search: its sectors never
        // found, or found late, after the whole stretch.
        constexpr std::int64_t mebibyte = std::int64_t{1024} * 1024;
        std::FILE* crafted = std::fopen((dir / "crafted.txt").string().c_str(), "w");
        if (crafted == nullptr) {
            std::fprintf(stderr, "cannot create %s\n", (dir / "crafted.txt").string().c_str());
            return 1;
        }
        for (const std::int64_t mebibytes : {1, 16}) {
            for (const bool late : {false, true}) {
                const std::string name = std::string(late ? "late-" : "never-") + std::to_string(mebibytes) + "m.d88";
                writeFile(dir / name, searchPastTrackEnd(mebibytes * mebibyte, late));
                std::fprintf(crafted, "%s\n", name.c_str());
            }
        }
        if (std::fclose(crafted) != 0) {
            std::fprintf(stderr, "cannot write crafted.txt\n");
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_bench_images: %s\n", error.what());
        return 1;
    }
    return 0;
}
