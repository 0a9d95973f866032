// Writes a folder tree of generated images for the collection walk of
// d88info: COUNT files named *.d88, PER_FOLDER (50) to a folder, 10 folders
// to a shelf (TREE/shelf-00/box-00/image-00000.d88 ...), so that every
// folder holds as many entries whatever the count. Every folder also holds a
// notes.txt that the walk passes by. The images are of the kinds KINDS
// (digits, "0123456789" when not given) in turn:
//
//   0  a Disk A, every cut complete          5  another disk of 80 full tracks
//   1  a set of Disk A and Disk B            6  a disk without a boot sector
//   2  a Disk A with one cut short and one   7  a set of two other disks
//      not cut                               8  a Disk A cut off at 10,000 bytes
//   3  a Disk B                              9  no D88 at all (text), every
//   4  another disk of a few tracks             fifth one shorter than a header

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/CollectionImages.h"
#include "tests/support/ImageBuilder.h"

namespace {

constexpr int kinds = 10;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: make_collection TREE COUNT [KINDS [PER_FOLDER]]\n");
        return 2;
    }
    const std::filesystem::path tree = argv[1];
    const int count = wholeNumber(argv[2]);
    const std::string order = argc > 3 ? argv[3] : "0123456789";
    const int perFolder = argc > 4 ? wholeNumber(argv[4]) : 50;
    if (count < 0 || perFolder <= 0 || order.empty() ||
        order.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "make_collection: COUNT, KINDS (digits) or PER_FOLDER is wrong\n");
        return 2;
    }
    try {
        Bytes images[kinds];
        for (int kind = 0; kind < kinds; ++kind) {
            images[kind] = collectionImage(kind, 3000);
        }
        const Bytes shortText = collectionImage(9, 100);
        int textFiles = 0;
        for (int i = 0; i < count; ++i) {
            const std::filesystem::path folder = boxFolder(tree, i, perFolder);
            if (i % perFolder == 0) {
                std::filesystem::create_directories(folder);
                writeFile(folder / "notes.txt", textBytes("Not an image.\n"));
            }
            const int kind = order[static_cast<std::size_t>(i) % order.size()] - '0';
            const bool shortOne = kind == 9 && textFiles++ % 5 == 4;
            const Bytes& bytes = shortOne ? shortText : images[kind];
            writeFile(folder / (numbered("image", i, 5) + ".d88"), bytes);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_collection: %s\n", error.what());
        return 1;
    }
    return 0;
}
