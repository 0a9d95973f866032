// Writes a zipped collection for d88info's walk through archives:
//
//   TREE/each/shelf-00/box-00/image-00000.zip ...   COUNT (10,000) archives
//       of one image each, 50 to a folder, 10 folders to a shelf
//   TREE/one/set.zip                                 one archive of MEMBERS
//       (1,000) images, with a text member every 50
//
// Every image is deflated, as the collections keep them, and of one of five
// kinds in turn: a Disk A with every cut complete, a set of Disk A and
// Disk B, a Disk A with a cut short and one not cut, a Disk B, another disk
// of 80 full tracks.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tests/support/ImageBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

constexpr int kinds = 5;
constexpr int perFolder = 50;
constexpr int boxesPerShelf = 10;

Bytes makeImage(int kind)
{
    Bytes diskB = DiskBuilder().name("DISK B").bootSector(0x7F).sectors(1, 1, 16).build();
    switch (kind) {
    case 0:
        return diskA().build();
    case 1:
        return concat({diskA().build(), diskB});
    case 2:
        return diskA().removeSector(31, 1).removeSector(31, 4).build();
    case 3:
        return diskB;
    default: {
        DiskBuilder disk;
        disk.name("OTHER").bootSector(0x00);
        for (int track = 1; track < 80; ++track) {
            disk.sectors(track, 1, 16);
        }
        return disk.build();
    }
    }
}

int number(const char* text)
{
    const std::string digits = text;
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(digits);
}

std::string numbered(const char* stem, int value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s-%0*d", stem, width, value);
    return text;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_zipped_collection TREE [COUNT [MEMBERS]]\n");
        return 2;
    }
    const std::filesystem::path tree = argv[1];
    const int count = argc > 2 ? number(argv[2]) : 10000;
    const int members = argc > 3 ? number(argv[3]) : 1000;
    if (count < 0 || members < 0) {
        std::fprintf(stderr, "make_zipped_collection: COUNT or MEMBERS is wrong\n");
        return 2;
    }
    try {
        Bytes archives[kinds];
        Bytes images[kinds];
        for (int kind = 0; kind < kinds; ++kind) {
            images[kind] = makeImage(kind);
            archives[kind] = ZipBuilder().member(deflatedMember("image.d88", images[kind])).build();
        }
        for (int i = 0; i < count; ++i) {
            const int box = i / perFolder;
            const std::filesystem::path folder = tree / "each" / numbered("shelf", box / boxesPerShelf, 2) /
                                                 numbered("box", box % boxesPerShelf, 2);
            if (i % perFolder == 0) {
                std::filesystem::create_directories(folder);
            }
            writeFile(folder / (numbered("image", i, 5) + ".zip"), archives[i % kinds]);
        }
        ZipBuilder set;
        const std::string text = "Not an image.\n";
        for (int i = 0; i < members; ++i) {
            if (i % perFolder == 0) {
                set.member(deflatedMember(numbered("notes", i, 5) + ".txt", Bytes(text.begin(), text.end())));
            }
            set.member(deflatedMember(numbered("image", i, 5) + ".d88", images[i % kinds]));
        }
        std::filesystem::create_directories(tree / "one");
        writeFile(tree / "one" / "set.zip", set.build());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_zipped_collection: %s\n", error.what());
        return 1;
    }
    return 0;
}
