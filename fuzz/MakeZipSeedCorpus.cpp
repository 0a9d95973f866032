// Writes the archive fuzzer's seed corpus into a directory: archives of D88
// images stored and deflated, with ZIP64 records, data descriptors, Unicode
// names and a comment, bytes before the archive, a count modulo 65,536 and
// members that overlap, and archives with one fault planted in each; and,
// for d88info's fuzzer, archives whose members are a whole Disk A and images
// of several disks, under names of every reading, and a Disk A past 1 MiB.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ImageBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

std::vector<std::pair<std::string, Bytes>> seeds()
{
    // A small image keeps the seeds small: a boot sector and one track.
    const Bytes image = DiskBuilder().name("DISK").bootSector(0x7F).sectors(28, 1, 4).build();
    const Bytes text{'a', 'b', 'c'};

    ZipEntryPlan zip64 = deflatedMember("big.d88", image);
    zip64.zip64 = true;
    ZipEntryPlan descriptor = deflatedMember("streamed.d88", image);
    descriptor.dataDescriptor = true;
    ZipEntryPlan descriptor64 = descriptor;
    descriptor64.zip64 = true;
    ZipEntryPlan unicode = storedMember("\x83\x66.d88", text);
    unicode.centralExtra = unicodePathField(crcOf(Bytes{0x83, 0x66, '.', 'd', '8', '8'}), "\xE3\x83\x87.d88");
    ZipEntryPlan badCrc = deflatedMember("crc.d88", image);
    badCrc.crc = 0;
    ZipEntryPlan bomb = deflatedMember("bomb.d88", {});
    bomb.payload = deflateRaw(Bytes(1U << 20, 0));
    bomb.uncompressedSize = 100;
    ZipEntryPlan encrypted = storedMember("secret.d88", text);
    encrypted.flags = 1;
    ZipEntryPlan lzma = storedMember("lzma.d88", text);
    lzma.method = 14;
    ZipEntryPlan localName = storedMember("a.d88", text);
    localName.localName = "b.d88";
    ZipEntryPlan overlapping = deflatedMember("a.d88", image);
    overlapping.localHeaderOffset = 0;

    // Whole images as members: a Disk A, a Disk B beside a Disk A with a cut
    // short, and names in Shift_JIS, flagged UTF-8 and raw bytes with a C1
    // control and a newline.
    const Bytes diskAImage = diskA().build();
    DiskBuilder shortA = diskA('S');
    shortA.removeSector(31, 4);
    const Bytes twoDisks = concat({DiskBuilder().name("DISK B").bootSector(0x7F).build(), shortA.build()});
    // Zeros after its tracks take a Disk A past 1 MiB, deflated to a few
    // kilobytes.
    const Bytes largeImage = diskA().trailing(Bytes(std::size_t{1} << 20, 0)).build();
    ZipEntryPlan utf8Name = deflatedMember("\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88", twoDisks);
    utf8Name.flags = 0x0800;

    return {
        {"stored", ZipBuilder().member(storedMember("a.d88", image)).member(storedMember("empty", {})).build()},
        {"deflated", ZipBuilder().member(deflatedMember("a.d88", image)).member(deflatedMember("b.d77", text)).build()},
        {"zip64", ZipBuilder().member(zip64).member(descriptor64).zip64EndRecord().build()},
        {"descriptor", ZipBuilder().member(descriptor).comment("a comment").build()},
        {"unicode", ZipBuilder().member(unicode).build()},
        {"empty-archive", ZipBuilder().build()},
        {"faults", ZipBuilder().member(badCrc).member(bomb).member(encrypted).member(lzma).member(localName).build()},
        {"count-lies", ZipBuilder().member(storedMember("a", text)).entryCount(2).build()},
        {"prefixed", ZipBuilder().prefix({'M', 'Z', 0, 0}).member(deflatedMember("a.d88", image)).build()},
        {"count-modulo", ZipBuilder().member(storedMember("a", text)).repeatLastEntry(65536).build()},
        {"overlapping", ZipBuilder().member(deflatedMember("a.d88", image)).member(overlapping).build()},
        {"disk-a", ZipBuilder().member(deflatedMember("Disk A.d88", diskAImage)).build()},
        {"large-disk-a", ZipBuilder().member(deflatedMember("large.d88", largeImage)).build()},
        {"disk-names", ZipBuilder()
                           .member(storedMember("\x83\x66\x83\x42\x83\x58\x83\x4E.d88", diskAImage))
                           .member(utf8Name)
                           .member(deflatedMember("raw\x85\n\xFF.d88", twoDisks))
                           .build()},
    };
}

}  // namespace

// cppcheck-suppress constParameter ; main takes the argument vector as the system hands it
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_zip_seed_corpus DIRECTORY\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds()) {
            writeFile(dir / (name + ".zip"), bytes);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_zip_seed_corpus: %s\n", error.what());
        return 1;
    }
    return 0;
}
