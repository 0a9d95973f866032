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

#include "tests/support/ImageBuilder.h"

namespace {

constexpr int boxesPerShelf = 10;
constexpr int kinds = 10;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes otherDisk(int tracks)
{
    DiskBuilder disk;
    disk.name("OTHER").bootSector(0x00);
    for (int track = 1; track < tracks; ++track) {
        disk.sectors(track, 1, 16);
    }
    return disk.build();
}

Bytes makeImage(int kind, int length)
{
    switch (kind) {
    case 0:
        return diskA().build();
    case 1:
        return concat({diskA().build(), DiskBuilder().name("DISK B").bootSector(0x7F).sectors(1, 1, 16).build()});
    case 2:
        return diskA().removeSector(31, 1).removeSector(31, 4).build();
    case 3:
        return DiskBuilder().name("DISK B").bootSector(0x7F).sectors(1, 1, 16).build();
    case 4:
        return otherDisk(4);
    case 5:
        return otherDisk(80);
    case 6:
        return DiskBuilder().name("NO BOOT").sectors(1, 1, 16).build();
    case 7:
        return concat({otherDisk(4), otherDisk(4)});
    case 8: {
        Bytes bytes = diskA().build();
        bytes.resize(10000);
        return bytes;
    }
    default: {
        Bytes bytes;
        while (static_cast<int>(bytes.size()) < length) {
            const Bytes line =
                textBytes("This is a text file with a .d88 name, line " + std::to_string(bytes.size()) + ".\n");
            bytes.insert(bytes.end(), line.begin(), line.end());
        }
        bytes.resize(static_cast<std::size_t>(length));
        return bytes;
    }
    }
}

// A whole decimal number of at most nine digits, or -1.
int number(const char* text)
{
    const std::string digits = text;
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(digits);
}

std::string numbered(const char* stem, int number, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s-%0*d", stem, width, number);
    return text;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: make_collection TREE COUNT [KINDS [PER_FOLDER]]\n");
        return 2;
    }
    const std::filesystem::path tree = argv[1];
    const int count = number(argv[2]);
    const std::string order = argc > 3 ? argv[3] : "0123456789";
    const int perFolder = argc > 4 ? number(argv[4]) : 50;
    if (count < 0 || perFolder <= 0 || order.empty() ||
        order.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "make_collection: COUNT, KINDS (digits) or PER_FOLDER is wrong\n");
        return 2;
    }
    try {
        Bytes images[kinds];
        for (int kind = 0; kind < kinds; ++kind) {
            images[kind] = makeImage(kind, 3000);
        }
        const Bytes shortText = makeImage(9, 100);
        int textFiles = 0;
        for (int i = 0; i < count; ++i) {
            const int box = i / perFolder;
            const std::filesystem::path folder =
                tree / numbered("shelf", box / boxesPerShelf, 2) / numbered("box", box % boxesPerShelf, 2);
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
