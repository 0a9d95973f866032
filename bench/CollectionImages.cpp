/*
 * Supplies the collection generators with image contents and with names and folders to put them
 * under. An image depends only on its kind and, for text, its length, so callers can build each
 * once and write it many times. Paths follow from the file's index alone.
 */
#include "bench/CollectionImages.h"

#include <cstdio>

#include "rules/Recognition.h"

namespace {

constexpr int boxesPerShelf = 10;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes diskB() { return DiskBuilder().name("DISK B").bootSector(diskBBootByte).sectors(1, 1, 16).build(); }

Bytes otherDisk(int tracks)
{
    DiskBuilder disk;
    disk.name("OTHER").bootSector(0x00);
    for (int track = 1; track < tracks; ++track) {
        disk.sectors(track, 1, 16);
    }
    return disk.build();
}

}  // namespace

Bytes collectionImage(int kind, int length)
{
    switch (kind) {
    case 0:
        return diskA().build();
    case 1:
        return concat({diskA().build(), diskB()});
    case 2:
        return diskA().removeSector(31, 1).removeSector(31, 4).build();
    case 3:
        return diskB();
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
        // Whole lines are added until length is reached, then the excess is trimmed: length 100
        // stops at 140 bytes after three lines.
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

int wholeNumber(const char* text)
{
    const std::string digits = text;
    // Nine digits always fit an int, and refusing signs keeps -1 free to mean failure.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(digits);
}

std::string numbered(const char* stem, int value, int width)
{
    char text[32];
    // Text beyond 31 characters is cut off.
    std::snprintf(text, sizeof text, "%s-%0*d", stem, width, value);
    return text;
}

std::filesystem::path boxFolder(const std::filesystem::path& tree, int index, int perFolder)
{
    // With 50 files to a folder, index 537 falls in box 10, which is shelf-01/box-00.
    const int box = index / perFolder;
    return tree / numbered("shelf", box / boxesPerShelf, 2) / numbered("box", box % boxesPerShelf, 2);
}
