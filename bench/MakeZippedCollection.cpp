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

#include "bench/CollectionImages.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

// The kinds of make_collection each archive holds in turn.
constexpr int kinds[] = {0, 1, 2, 3, 5};
constexpr int kindCount = sizeof kinds / sizeof kinds[0];
constexpr int perFolder = 50;

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_zipped_collection TREE [COUNT [MEMBERS]]\n");
        return 2;
    }
    const std::filesystem::path tree = argv[1];
    const int count = argc > 2 ? wholeNumber(argv[2]) : 10000;
    const int members = argc > 3 ? wholeNumber(argv[3]) : 1000;
    if (count < 0 || members < 0) {
        std::fprintf(stderr, "make_zipped_collection: COUNT or MEMBERS is wrong\n");
        return 2;
    }
    try {
        Bytes archives[kindCount];
        Bytes images[kindCount];
        for (int kind = 0; kind < kindCount; ++kind) {
            images[kind] = collectionImage(kinds[kind], 0);
            archives[kind] = ZipBuilder().member(deflatedMember("image.d88", images[kind])).build();
        }
        for (int i = 0; i < count; ++i) {
            const std::filesystem::path folder = boxFolder(tree / "each", i, perFolder);
            if (i % perFolder == 0) {
                std::filesystem::create_directories(folder);
            }
            writeFile(folder / (numbered("image", i, 5) + ".zip"), archives[i % kindCount]);
        }
        ZipBuilder set;
        const std::string text = "Not an image.\n";
        for (int i = 0; i < members; ++i) {
            if (i % perFolder == 0) {
                set.member(deflatedMember(numbered("notes", i, 5) + ".txt", Bytes(text.begin(), text.end())));
            }
            set.member(deflatedMember(numbered("image", i, 5) + ".d88", images[i % kindCount]));
        }
        std::filesystem::create_directories(tree / "one");
        writeFile(tree / "one" / "set.zip", set.build());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_zipped_collection: %s\n", error.what());
        return 1;
    }
    return 0;
}
