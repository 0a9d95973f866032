/*
 * Builds ZIP archives in memory, whole or damaged in one chosen field, and checks which status the
 * archive reader gives and which bytes it delivers. ZipBuilder lays out the entry plans, the
 * reader opens the result through a byte source, and the helpers walk its directory and read
 * members by index. Opening judges the end records and the directory; reading judges one member's
 * headers, data and checksum. Order matters: a source must be open before members are listed, and
 * a member reads whole once for each open. The last tests check the sources themselves, from a
 * file, from memory, refusing, or delivering in pieces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "d88/ByteOrder.h"
#include "d88/FileSource.h"
#include "d88/MemorySource.h"
#include "tests/support/FailingSource.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/ZipBuilder.h"
#include "archive/ZipArchive.h"

namespace {

// Bytes that deflate does not shrink: a deflated member of them is as long
// as they are.
Bytes noise(std::size_t size)
{
    // The bytes come from a xorshift generator with a fixed start, so each run builds the same
    // archives and a failure can be repeated. The start must not be 0, since shifts and
    // exclusive-ors of 0 give 0 for ever.
    Bytes bytes(size);
    std::uint32_t state = 0x2545F491;
    for (std::uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// Bytes with a pattern that deflate shrinks, and a size that is not round.
Bytes pattern(std::size_t size)
{
    // A text of 8 bytes repeats, and 0, 1 or 2 is added by the 4096-byte stretch the byte lies in:
    // byte 0 is 'T', byte 4096 is 'U', byte 8192 is 'V', and byte 12288 is 'T' again. Deflate
    // finds the repeats, while data taken from the wrong stretch does not compare equal.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::size_t>("T28 R07 "[i % 8]) + (i / 4096) % 3);
    }
    return bytes;
}

// The directory's entries, as next() gives them from the first.
std::vector<ZipMember> listed(ZipArchive& archive)
{
    // The walk has one position, kept in the archive, so this moves it: rewind makes the list
    // start at the first entry wherever an earlier walk stopped, and afterwards the walk stands at
    // its end. An archive that failed to open gives an empty list.
    std::vector<ZipMember> members;
    archive.rewind();
    ZipMember member;
    while (archive.next(member)) {
        members.push_back(member);
    }
    return members;
}

// The member at index of the directory, read.
ArchiveStatus readMember(ZipArchive& archive, std::size_t index, std::vector<std::uint8_t>& bytes)
{
    // The directory is walked afresh on each call, so members can be read in whatever order a test
    // likes. An index past the end is recorded as a test failure and answered with noSuchMember,
    // and bytes is then left as it was.
    const std::vector<ZipMember> members = listed(archive);
    if (index >= members.size()) {
        ADD_FAILURE() << "no member " << index;
        return ArchiveStatus::noSuchMember;
    }
    return archive.read(members[index], bytes);
}

// A value of 8 bytes, little-endian, as a ZIP64 field holds it.
Bytes le64(std::uint64_t value)
{
    // The lowest byte goes first: 5000, which is 0x1388, gives 88 13 and six zero bytes. Shifting
    // by 8 * i keeps the result the same whatever the byte order of the machine.
    Bytes bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

// Returns the plan with its flags replaced. It takes the plan by value, so that a case can be
// written in one expression inside a table, without a named variable for it.
ZipEntryPlan flaggedPlan(ZipEntryPlan plan, std::uint16_t flags)
{
    plan.flags = flags;
    return plan;
}

// Holds what one open archive needs for as long as the test runs: the bytes, the source over them
// and the reader. The members are destroyed in reverse order, so the reader goes before its source
// and the source before the bytes. A test may call openArchive many times on the same reader,
// which also shows that one archive leaves nothing behind for the next.
class ZipArchiveTest : public ::testing::Test {
protected:
    ArchiveStatus openArchive(const Bytes& bytes)
    {
        // The bytes are kept in the fixture first, because callers pass temporaries and the source
        // is given a pointer into them. Storing them after the source was made could leave that
        // pointer at storage the assignment has given up.
        archiveBytes = bytes;
        memory = std::make_unique<MemorySource>(archiveBytes.data(), static_cast<std::int64_t>(archiveBytes.size()));
        // The reader gets the source only here; later calls of next and read name no source, so it
        // must live on in the fixture until the next open.
        return archive.open(*memory);
    }

    Bytes archiveBytes;
    std::unique_ptr<MemorySource> memory;
    ZipArchive archive;
    std::vector<std::uint8_t> out;
};

// The names are out of alphabetical order on purpose: the list has to follow the directory and
// sort nothing. One member is deflated, one stored and one empty, so that method, sizes, checksum
// and offset each have a value to tell apart.
TEST_F(ZipArchiveTest, ListsMembersInDirectoryOrderWithTheirFields)
{
    const Bytes image = pattern(5000);
    const Bytes deflated = deflateRaw(image);
    ASSERT_EQ(openArchive(ZipBuilder()
                              .member(deflatedMember("b.d88", image))
                              .member(storedMember("a.txt", {'h', 'i'}))
                              .member(storedMember("empty", {}))
                              .build()),
              ArchiveStatus::ok);
    const auto& members = listed(archive);
    ASSERT_EQ(members.size(), 3U);
    EXPECT_EQ(members[0].rawName, "b.d88");
    EXPECT_EQ(members[0].method, 8);
    EXPECT_EQ(members[0].compressedSize, deflated.size());
    EXPECT_EQ(members[0].uncompressedSize, 5000U);
    EXPECT_EQ(members[0].crc32, crcOf(image));
    EXPECT_EQ(members[0].localHeaderOffset, 0U);
    EXPECT_FALSE(members[0].encrypted());
    EXPECT_EQ(members[1].rawName, "a.txt");
    EXPECT_EQ(members[1].method, 0);
    // The second local header follows the whole first member: 30 bytes of fixed header, 5 of the
    // name "b.d88", then the compressed bytes and not the 5000 uncompressed ones.
    EXPECT_EQ(members[1].localHeaderOffset, 30U + 5 + deflated.size());
    EXPECT_EQ(members[2].rawName, "empty");
    EXPECT_EQ(members[2].uncompressedSize, 0U);
    EXPECT_EQ(archive.comment(), "");
}

// Each plan is the second member of its archive, behind a small stored one. Its local header is
// then not at offset 0, and a reader that ignored the offset would deliver the wrong member.
TEST_F(ZipArchiveTest, ReadsStoredAndDeflatedMembersOfEverySize)
{
    struct Case {
        const char* name;
        ZipEntryPlan plan;
    };
    const Case cases[] = {
        {"stored", storedMember("s", pattern(3000))},
        {"deflated", deflatedMember("d", pattern(70000))},
        {"deflated larger than the first growth", deflatedMember("d", pattern(300000))},
        // Input in several chunks, each taken once and whole, while the
        // output room runs out in the middle of one.
        {"deflated, 300 KB compressed", deflatedMember("d", noise(300000))},
        {"deflated, one chunk of input and a byte", deflatedMember("d", noise(65536 - 4))},
        {"stored of 0 bytes", storedMember("s0", {})},
        {"deflated of 0 bytes", deflatedMember("d0", {})},
        {"deflated of 1 byte", deflatedMember("d1", {'x'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(ZipBuilder().member(storedMember("first", {'1'})).member(c.plan).build()), ArchiveStatus::ok);
        // The second member is read before the first, so reading must go by offset and not by the
        // order of the directory. Both reads use the same vector, and the one byte expected at the
        // end shows that nothing of the larger member stays in it.
        ASSERT_EQ(readMember(archive, 1, out), ArchiveStatus::ok);
        EXPECT_EQ(Bytes(out.begin(), out.end()), c.plan.data);
        ASSERT_EQ(readMember(archive, 0, out), ArchiveStatus::ok);
        EXPECT_EQ(out, Bytes{'1'});
    }
}

// Each plan starts from a good member and bends what its case is about, so that the status can
// come from that alone. The archive itself still opens, because these differences count only when
// the member is read.
TEST_F(ZipArchiveTest, RefusesOrFailsEachMemberWithItsOwnStatus)
{
    const Bytes image = pattern(4000);
    const Bytes deflated = deflateRaw(image);
    struct Case {
        const char* name;
        ZipEntryPlan plan;
        ArchiveStatus expected;
    };
    std::vector<Case> cases;
    // The plan is taken by value and moved into the list, so p can be assigned again for the next
    // case without changing those already added.
    const auto add = [&](const char* name, ZipEntryPlan plan, ArchiveStatus expected) {
        cases.push_back({name, std::move(plan), expected});
    };
    ZipEntryPlan p = deflatedMember("m", image);
    // One bit of the checksum is flipped, the lowest here and the highest in the stored case
    // below, so a comparison of only part of the 32 bits would miss one of them. The sizes are
    // right, so the data must be read to its end before the fault shows.
    p.crc = crcOf(image) ^ 1U;
    add("CRC-32 of deflated data does not match", p, ArchiveStatus::crc32Mismatch);
    p = storedMember("m", image);
    p.crc = crcOf(image) ^ 0x80000000U;
    add("CRC-32 of stored data does not match", p, ArchiveStatus::crc32Mismatch);
    p = storedMember("m", image);
    // A stored member's bytes are its data, so its two sizes must be equal. Here they are 4000 and
    // 4001, which is refused as a contradiction in the directory and not as a wrong inflated size.
    p.uncompressedSize = image.size() + 1;
    add("stored, its uncompressed size lies", p, ArchiveStatus::storedSizeDiffersFromDirectory);
    p = deflatedMember("m", image);
    // The stream gives 4000 bytes and 3999 are claimed. The reader must notice that there is more
    // output than room for it, and not stop content once the claimed bytes are full; the next
    // case, with 4001 claimed, is the same one byte the other way.
    p.uncompressedSize = image.size() - 1;
    add("inflates to one byte more than claimed", p, ArchiveStatus::inflatedSizeMismatch);
    p = deflatedMember("m", image);
    p.uncompressedSize = image.size() + 1;
    add("inflates to one byte less than claimed", p, ArchiveStatus::inflatedSizeMismatch);
    p = deflatedMember("m", image);
    // Without its last byte the stream has no proper end within the bytes the directory grants it.
    // That is damage to the deflate data, reported as such and not as a wrong size.
    p.compressedSize = deflated.size() - 1;
    add("compressed size cuts the stream short", p, ArchiveStatus::badDeflateData);
    p = deflatedMember("m", image);
    // The stream is whole and gives the right bytes, but four bytes of the member's data are left
    // over behind it. The stream has to end exactly where the compressed size does.
    p.payload = concat({deflated, Bytes{0, 0, 0, 0}});
    add("stream ends before its compressed size", p, ArchiveStatus::badDeflateData);
    p = deflatedMember("m", image);
    // The first byte has all its low bits set, which in deflate means a last block of the reserved
    // type 3, so inflating fails at the very first block.
    p.payload = Bytes{0xFF, 0xFF, 0xFF, 0xFF};
    add("not a deflate stream", p, ArchiveStatus::badDeflateData);
    p = storedMember("m", image);
    p.flags = 0x0001;
    add("encrypted (bit 0)", p, ArchiveStatus::encrypted);
    p = storedMember("m", image);
    // Bit 6 is set without bit 0. Either bit alone must count as encryption, or the encrypted
    // bytes would be delivered as if they were the data.
    p.flags = 0x0040;
    add("strong encryption (bit 6)", p, ArchiveStatus::encrypted);
    p = storedMember("m", image);
    // Both refusals apply, an unknown method and encryption. The encryption is the one to report,
    // which fixes the order of the two checks.
    p.method = 99;
    p.flags = 0x0001;
    add("AES: encrypted before its method", p, ArchiveStatus::encrypted);
    p = storedMember("m", image);
    p.method = 14;
    add("LZMA", p, ArchiveStatus::unsupportedMethod);
    p = storedMember("m", image);
    p.method = 9;
    add("deflate64", p, ArchiveStatus::unsupportedMethod);
    // The methods before deflate are refused, though their data inflate.
    const char* const olderMethods[] = {"method 1, its data deflated", "method 2, its data deflated",
                                        "method 3, its data deflated", "method 4, its data deflated",
                                        "method 5, its data deflated", "method 6, its data deflated",
                                        "method 7, its data deflated"};
    // The payload is a good deflate stream under a method number from 1 to 7. A reader that sent
    // unknown methods to inflate would get the right bytes and report success, so only a check of
    // the number itself gives the expected status. The names are indexed by method - 1.
    for (std::uint16_t method = 1; method <= 7; ++method) {
        p = storedMember("m", image);
        p.method = method;
        p.payload = deflated;
        add(olderMethods[method - 1], p, ArchiveStatus::unsupportedMethod);
    }
    p = deflatedMember("m", image);
    // The ZIP64 form is needed because the claim, 4294967297, does not fit a 32-bit field. It is
    // refused by the claim alone, although the data would inflate to only 4000 bytes.
    p.zip64 = true;
    p.uncompressedSize = (std::uint64_t{4} << 30) + 1;
    add("claims one byte more than 4 GiB", p, ArchiveStatus::largerThan4GiB);
    p = deflatedMember("m", image);
    p.zip64 = true;
    // Exactly 4 GiB is still allowed, so the limit includes its own value. The member is then
    // inflated, and the 4000 bytes that come out are reported as the wrong size.
    p.uncompressedSize = std::uint64_t{4} << 30;
    add("claims 4 GiB: read, found short", p, ArchiveStatus::inflatedSizeMismatch);
    p = storedMember("m", image);
    // The names have the same length here, so their bytes must be compared. In the next case the
    // local name starts with the whole directory name and goes on, so their lengths must be
    // compared as well.
    p.localName = "n";
    add("local name differs", p, ArchiveStatus::localHeaderMismatch);
    p = storedMember("m", image);
    p.localName = "m/";
    add("local name is longer", p, ArchiveStatus::localHeaderMismatch);
    p = deflatedMember("m", image);
    p.localMethod = 0;
    add("local method differs", p, ArchiveStatus::localHeaderMismatch);
    p = storedMember("m", image);
    p.localFlags = 0x0001;
    add("local header says encrypted", p, ArchiveStatus::localHeaderMismatch);
    p = storedMember("m", image);
    // No data descriptor is announced here, so a checksum of 0 in the local header is not a
    // placeholder to be filled in later but a plain disagreement with the directory.
    p.localCrc = 0;
    add("local CRC-32 differs", p, ArchiveStatus::localHeaderMismatch);
    p = deflatedMember("m", image);
    p.localUncompressedSize = 1;
    add("local uncompressed size differs", p, ArchiveStatus::localHeaderMismatch);
    p = deflatedMember("m", image);
    p.zip64 = true;
    p.localUncompressedSize = image.size() + 1;
    add("local ZIP64 size differs", p, ArchiveStatus::localHeaderMismatch);
    p = storedMember("m", image);
    // A 32-bit size of 0xFFFFFFFF says that the true value is in the ZIP64 field. Only this one
    // size is maxed, so the field holds only one value of 8 bytes, and the reader must take it as
    // the uncompressed size.
    p.localUncompressedSize = 0xFFFFFFFF;
    p.localExtra = extraField(0x0001, le64(image.size()));
    add("local size maxed, in a ZIP64 field of 8 bytes", p, ArchiveStatus::ok);
    // This case builds on the plan above, which is not started anew: the local size is still
    // maxed. The first ZIP64 field has 4 bytes where 8 are needed, and the good one behind it must
    // not be used in its place.
    p.localExtra = concat({extraField(0x0001, Bytes(4, 0)), extraField(0x0001, le64(image.size()))});
    add("local ZIP64 field too short, then a whole one", p, ArchiveStatus::localHeaderMismatch);
    p = storedMember("m", image);
    p.localHeaderOffset = 1;
    add("offset is not at a local header", p, ArchiveStatus::badLocalHeader);
    p = storedMember("m", image);
    // The directory starts after this member and the next, "next" with 1 byte.
    const std::uint64_t directoryAt = 30 + 1 + image.size() + 30 + 4 + 1;
    // The members take 4066 bytes, so the directory starts there. A header of 30 bytes at 4037
    // would end at 4067, one byte inside the directory, which is the smallest overlap there can
    // be.
    p.localHeaderOffset = directoryAt - 29;
    add("local header runs into the directory", p, ArchiveStatus::badLocalHeader);
    p = storedMember("m", image);
    // The value is just below 0xFFFFFFFF, so it is a plain offset and no ZIP64 field is looked
    // for. Adding the 30 bytes of a header in 32 bits would wrap round to 14, which lies inside
    // the file, so the bounds need wider sums.
    p.localHeaderOffset = 0xFFFFFFF0;
    add("offset far out", p, ArchiveStatus::badLocalHeader);
    p = storedMember("m", image);
    // The data starts at 31, and 4036 bytes from there end at 4067, one past the directory's start
    // at 4066. The member "next" takes 35 bytes, so 35 more would only touch the directory. Both
    // sizes are raised together, or the check that a stored member's sizes agree would answer
    // first.
    p.compressedSize = image.size() + 36;
    p.uncompressedSize = image.size() + 36;
    add("data runs into the directory", p, ArchiveStatus::dataOutsideArchive);
    p = deflatedMember("m", image);
    p.dataDescriptor = true;
    add("data descriptor with signature", p, ArchiveStatus::ok);
    p = deflatedMember("m", image);
    p.dataDescriptor = true;
    p.zip64 = true;
    add("ZIP64 data descriptor", p, ArchiveStatus::ok);
    p = deflatedMember("m", image);
    p.dataDescriptor = true;
    p.descriptor = Bytes{};
    {
        // Builds the short form of 12 bytes: checksum, compressed size and uncompressed size, four
        // bytes each, lowest first, with no signature in front. Writers may leave the signature
        // out, so the reader cannot count on it.
        Bytes d;
        for (const std::uint64_t v : {std::uint64_t{crcOf(image)}, std::uint64_t{deflated.size()}, std::uint64_t{image.size()}}) {
            for (int shift = 0; shift < 32; shift += 8) {
                d.push_back(static_cast<std::uint8_t>(v >> shift));
            }
        }
        p.descriptor = d;
    }
    add("data descriptor without signature", p, ArchiveStatus::ok);
    p = deflatedMember("m", image);
    p.dataDescriptor = true;
    // The signature is right, so this is taken for a descriptor, but its checksum and both sizes
    // differ from the directory's. The data itself inflates well, so only the descriptor can give
    // the case its status.
    p.descriptor = Bytes{0x50, 0x4B, 0x07, 0x08, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    add("data descriptor disagrees", p, ArchiveStatus::dataDescriptorMismatch);
    p = deflatedMember("m", image);
    p.dataDescriptor = true;
    // The directory announces a descriptor and the local header does not. The two sets of flags
    // must agree before it matters what follows the data.
    p.localFlags = 0;
    add("only the directory says there is a descriptor", p, ArchiveStatus::localHeaderMismatch);
    // Lays out a descriptor with its signature: 4 + 4 + 2 * 4 = 16 bytes when sizeBytes is 4, and
    // 4 + 4 + 2 * 8 = 24 when it is 8. The sizes are always right, so a case can bend the checksum
    // alone or the width alone.
    const auto descriptorOf = [&](std::uint32_t crc, int sizeBytes) {
        Bytes d = {0x50, 0x4B, 0x07, 0x08};
        const auto put = [&d](std::uint64_t v, int count) {
            for (int i = 0; i < count; ++i) {
                d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
        };
        put(crc, 4);
        put(deflated.size(), sizeBytes);
        put(image.size(), sizeBytes);
        return d;
    };
    p = deflatedMember("m", image);
    p.dataDescriptor = true;
    p.descriptor = descriptorOf(crcOf(image) ^ 1U, 4);
    add("data descriptor's CRC-32 differs, its sizes agree", p, ArchiveStatus::dataDescriptorMismatch);
    p = deflatedMember("m", image);
    p.dataDescriptor = true;
    // The width of the sizes is given nowhere else in this archive, as the local header has no
    // ZIP64 field. The reader therefore has to accept the long form by what the descriptor holds.
    p.descriptor = descriptorOf(crcOf(image), 8);
    add("data descriptor of 64-bit sizes, no local ZIP64 field", p, ArchiveStatus::ok);
    p = storedMember("m", image);
    p.localFlags = 0x0040;
    add("local header says strong encryption", p, ArchiveStatus::localHeaderMismatch);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(ZipBuilder().member(c.plan).member(storedMember("next", {'n'})).build()), ArchiveStatus::ok);
        // The vector is filled with bytes of no meaning before each read, so the check for an
        // empty vector below proves that a failed read clears it and does not merely leave it
        // alone.
        out.assign(10, 0xA5);
        EXPECT_EQ(readMember(archive, 0, out), c.expected);
        if (c.expected == ArchiveStatus::ok) {
            // The one comparison serves the cases that succeed because their plans all hold the
            // same image, whichever descriptor or ZIP64 field they carry.
            EXPECT_EQ(out, image);
        } else {
            EXPECT_TRUE(out.empty());
        }
        // The walk goes on: the next member reads.
        ASSERT_EQ(readMember(archive, 1, out), ArchiveStatus::ok);
        EXPECT_EQ(out, Bytes{'n'});
    }
}

// A member whose local header and data overlap a member read before is
// refused, so that entries that share one member's bytes cost no more than
// reading it once: as many directory entries as there are, pointing at one
// local header, or a member's header hidden inside another's data, whichever
// of the two comes first. Members that only touch read.
TEST_F(ZipArchiveTest, RefusesAMemberThatOverlapsAMemberRead)
{
    const Bytes image = pattern(1 << 20);
    ZipBuilder shared;
    for (int i = 0; i < 200; ++i) {
        // The 200 entries all give offset 0 and the same name, method, sizes and checksum, so each
        // one agrees with the local header it points at. Only the record of what has been read
        // already can tell them apart.
        ZipEntryPlan p = deflatedMember("same.d88", image);
        p.localHeaderOffset = 0;
        shared.member(p);
    }
    ASSERT_EQ(openArchive(shared.build()), ArchiveStatus::ok);
    ASSERT_EQ(readMember(archive, 0, out), ArchiveStatus::ok);
    EXPECT_EQ(out, image);
    // The list is made again on each round, both here and inside readMember, so the directory is
    // rewound many times between reads. The refusals must survive that: the bytes read before are
    // forgotten by opening, not by rewinding.
    for (std::size_t i = 1; i < listed(archive).size(); ++i) {
        SCOPED_TRACE(i);
        out.assign(3, 0xA5);
        ASSERT_EQ(readMember(archive, i, out), ArchiveStatus::overlappingMember);
        EXPECT_TRUE(out.empty());
    }

    // "inner" whole, its local header and data, as the data of "outer".
    const Bytes inner = {'i', 'n', 'n', 'e', 'r'};
    const Bytes innerWhole = ZipBuilder().member(storedMember("inner", inner)).build();
    // Cuts the first 40 bytes out of a small archive: 30 of fixed header, 5 of the name "inner"
    // and 5 of data. Its directory and end record are left behind, so what remains is just one
    // local entry.
    const Bytes innerLocal(innerWhole.begin(), innerWhole.begin() + 30 + 5 + 5);
    struct Case {
        const char* name;
        bool innerFirst;  // in the directory
    };
    const Case cases[] = {{"the outer member read first", false}, {"the inner member read first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZipEntryPlan outer = storedMember("outer", innerLocal);
        ZipEntryPlan hidden = storedMember("inner", inner);
        // When the hidden entry comes first in the directory, its own 40 bytes are laid out first,
        // and the outer member starts at 40 instead of 0. The inner header is the start of the
        // outer data, 35 bytes further: at 75 in the one order and at 35 in the other.
        const std::uint64_t outerAt = c.innerFirst ? 30 + 5 + 5 : 0;
        outer.localHeaderOffset = outerAt;
        hidden.localHeaderOffset = outerAt + 30 + 5;
        ZipBuilder pointing;
        if (c.innerFirst) {
            pointing.member(hidden).member(outer);
        } else {
            pointing.member(outer).member(hidden);
        }
        // The hidden entry's own bytes are laid out too, where its offset
        // does not point.
        ASSERT_EQ(openArchive(pointing.build()), ArchiveStatus::ok);
        ASSERT_EQ(readMember(archive, 0, out), ArchiveStatus::ok);
        // Whichever entry comes first is read without complaint, since nothing has been read
        // before it. The order of reading, not the nesting, decides which of the two is refused.
        EXPECT_EQ(out, c.innerFirst ? inner : innerLocal);
        EXPECT_EQ(readMember(archive, 1, out), ArchiveStatus::overlappingMember);
    }

    // Members laid out one after another touch, and each reads once.
    ASSERT_EQ(openArchive(ZipBuilder()
                              .member(storedMember("a", {'a'}))
                              .member(deflatedMember("b", image))
                              .member(storedMember("c", {'c'}))
                              .build()),
              ArchiveStatus::ok);
    // The middle member is read last, when both of its neighbours are already recorded. It ends
    // where one starts and starts where the other ends, so a comparison that counted equal bounds
    // as an overlap would refuse it.
    for (const std::size_t i : {std::size_t{2}, std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readMember(archive, i, out), ArchiveStatus::ok);
    }
}

// The first bytes of a member, to tell what it holds: copied or inflated no
// further than asked, and the member still reads whole after.
TEST_F(ZipArchiveTest, ReadsTheStartOfAMemberAndLeavesItToReadWhole)
{
    const Bytes image = pattern(300000);
    ZipEntryPlan damaged = deflatedMember("m", image);
    damaged.payload = Bytes{0xFF, 0xFF, 0xFF, 0xFF};
    ZipEntryPlan wrongCrc = deflatedMember("m", image);
    // The wrong checksum must pass when only the first 32 bytes are asked for, because it covers
    // the whole member. The full read afterwards has to find it.
    wrongCrc.crc = crcOf(image) ^ 1U;
    ZipEntryPlan bzip2 = storedMember("m", image);
    bzip2.method = 12;
    // A member of 1,000 bytes whose headers give 16 of them as stored.
    ZipEntryPlan shortStored = storedMember("m", pattern(1000));
    // The directory claims 1000 bytes uncompressed but 16 stored. A request for 24 is within the
    // first number and beyond the second, so the smaller one has to bound the copy, or bytes that
    // are not the member's would be delivered.
    shortStored.compressedSize = 16;
    struct Case {
        const char* name;
        ZipEntryPlan plan;
        std::size_t count;
        ArchiveStatus expected;
    };
    const Case cases[] = {
        {"stored", storedMember("m", image), 32, ArchiveStatus::ok},
        {"deflated", deflatedMember("m", image), 32, ArchiveStatus::ok},
        {"deflated, more than one chunk of input", deflatedMember("m", image), 200000, ArchiveStatus::ok},
        {"deflated, many pieces of input", deflatedMember("m", noise(300000)), 200000, ArchiveStatus::ok},
        {"all of a stored member", storedMember("m", image), image.size(), ArchiveStatus::ok},
        {"all of a deflated member", deflatedMember("m", image), image.size(), ArchiveStatus::ok},
        {"one byte more than a stored member has", storedMember("m", {1, 2}), 3, ArchiveStatus::inflatedSizeMismatch},
        {"one byte more than a deflated member has", deflatedMember("m", {1, 2}), 3, ArchiveStatus::inflatedSizeMismatch},
        {"past a stored member's compressed size", shortStored, 24, ArchiveStatus::memberUnreadable},
        {"a CRC-32 that only the whole can fail", wrongCrc, 32, ArchiveStatus::ok},
        {"not a deflate stream", damaged, 32, ArchiveStatus::badDeflateData},
        {"encrypted", flaggedPlan(storedMember("m", image), 0x0001), 32, ArchiveStatus::encrypted},
        {"bzip2", bzip2, 32, ArchiveStatus::unsupportedMethod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(ZipBuilder().member(c.plan).build()), ArchiveStatus::ok);
        const ZipMember member = listed(archive).at(0);
        std::vector<std::uint8_t> start(c.count, 0xA5);
        // The count may be the member's whole size, which still succeeds; one byte more than it
        // has is an error and not a short answer.
        ASSERT_EQ(archive.readStart(member, start.data(), start.size()), c.expected);
        if (c.expected == ArchiveStatus::ok) {
            EXPECT_TRUE(std::equal(start.begin(), start.end(), c.plan.data.begin()));
            // The full read must succeed after the start was read: a start does not count as
            // reading the member, or this would be refused as an overlap. Of the plans that reach
            // this line only the one with the wrong checksum sets crc, so that is the one expected
            // to fail.
            EXPECT_EQ(archive.read(member, out), c.plan.crc ? ArchiveStatus::crc32Mismatch : ArchiveStatus::ok);
        }
    }
}

TEST_F(ZipArchiveTest, BombCostsNoMoreThanItsClaimedSize)
{
    // 64 MiB of zeros deflate to some 64 KiB; each claim is read up to one
    // byte past it, never further.
    const Bytes zeros(64U << 20, 0);
    const Bytes stream = deflateRaw(zeros);
    // Every claim is below the true 67108864 bytes, the last one by a single byte. The reader
    // cannot know beforehand that the claim is wrong, so it has to find out by inflating one byte
    // more than was claimed.
    for (const std::uint64_t claim : {std::uint64_t{1000}, std::uint64_t{1} << 20, (std::uint64_t{64} << 20) - 1}) {
        SCOPED_TRACE(claim);
        ZipEntryPlan p = deflatedMember("bomb.d88", {});
        // The plan's data is empty and its payload is set by hand, so the compressed size is that
        // of the stream while the uncompressed size is free to be any claim. The checksum is the
        // true one, which leaves the size as the only thing wrong.
        p.payload = stream;
        p.uncompressedSize = claim;
        p.crc = crcOf(zeros);
        ASSERT_EQ(openArchive(ZipBuilder().member(p).build()), ArchiveStatus::ok);
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(readMember(archive, 0, bytes), ArchiveStatus::inflatedSizeMismatch);
        // A failed read leaves the vector empty, so its size would show nothing; the capacity
        // shows the room that was taken. For a claim of 1000 that is at most 1001 bytes, which
        // rules out growing by doubling without a limit.
        EXPECT_LE(bytes.capacity(), claim + 1);
    }
}

TEST_F(ZipArchiveTest, ReadsTheDirectoryOrSaysWhyNot)
{
    const Bytes image = pattern(1000);
    const ZipBuilder good = ZipBuilder().member(storedMember("a.d88", image)).member(deflatedMember("b.d88", image));
    const Bytes whole = good.build();
    // Two local headers of 30 bytes, two names of 5 and both members' data lie before the
    // directory. The directory is two headers of 46 bytes and the names again, 102 bytes. The
    // cases below move these numbers by one to stand just on either side of each bound.
    const std::uint64_t directoryAt = 2 * 30 + 10 + image.size() + deflateRaw(image).size();
    const std::uint64_t directorySize = 2 * 46 + 10;
    Bytes badSignature = whole;
    badSignature[directoryAt + 46 + 5] ^= 0x01;  // the second header's signature
    Bytes longName = whole;
    // The low byte of the name length is at 28 in the header. Changing it from 5 to 255 makes the
    // entry 301 bytes long where 51 are left, so the reader must check the length before it reads
    // the name.
    longName[directoryAt + 46 + 5 + 28] = 0xFF;  // its name runs past the directory
    // A directory of one header of 46 bytes, its signature damaged.
    Bytes crowded = ZipBuilder().member(storedMember("", image)).entryCount(1000).build();
    // The header starts 46 bytes before the 22-byte end record, as its name is empty. A thousand
    // entries would need at least 46000 bytes, so the count is refused before the damaged header
    // is looked at. With one entry, as in the archive below, the count is possible and the header
    // gets the blame.
    crowded[crowded.size() - 22 - 46] ^= 0x01;
    Bytes lone = ZipBuilder().member(storedMember("", image)).build();
    lone[lone.size() - 22 - 46] ^= 0x01;

    struct Case {
        const char* name;
        Bytes bytes;
        ArchiveStatus expected;
    };
    // Several cases fix which check answers. A size one too large ends inside the end record and
    // is outside; one too small fits but cuts the second header short. A name of 60 bytes makes a
    // directory of 106, room enough for two headers of 46, so the wrong count shows only when the
    // entries are walked. The last offset plus 102 would wrap in 64 bits to 91, so the bounds must
    // not rest on that sum.
    const Case cases[] = {
        {"empty file", {}, ArchiveStatus::noEndRecord},
        {"21 bytes", Bytes(21, 0), ArchiveStatus::noEndRecord},
        {"truncated: the end record's last byte missing", Bytes(whole.begin(), whole.end() - 1), ArchiveStatus::noEndRecord},
        {"truncated in the directory", Bytes(whole.begin(), whole.begin() + static_cast<long>(directoryAt) + 50),
         ArchiveStatus::noEndRecord},
        {"not an archive", pattern(70000), ArchiveStatus::noEndRecord},
        {"bytes after the end record", concat({whole, Bytes{'x', 'y'}}), ArchiveStatus::ok},
        {"directory offset past its end", ZipBuilder(good).directoryOffset(directoryAt + 1).build(),
         ArchiveStatus::directoryOutsideArchive},
        {"directory offset far out", ZipBuilder(good).directoryOffset(0xFFFFFFF0).build(),
         ArchiveStatus::directoryOutsideArchive},
        {"directory size one more", ZipBuilder(good).directorySize(directorySize + 1).build(),
         ArchiveStatus::directoryOutsideArchive},
        {"directory size one less", ZipBuilder(good).directorySize(directorySize - 1).build(),
         ArchiveStatus::badDirectoryHeader},
        {"directory offset one early", ZipBuilder(good).directoryOffset(directoryAt - 1).build(),
         ArchiveStatus::badDirectoryHeader},
        {"a header's signature", badSignature, ArchiveStatus::badDirectoryHeader},
        {"a header's name runs out", longName, ArchiveStatus::badDirectoryHeader},
        {"one entry more than there are", ZipBuilder(good).entryCount(3).build(), ArchiveStatus::entryCountMismatch},
        {"one entry fewer than there are", ZipBuilder(good).entryCount(1).build(), ArchiveStatus::entryCountMismatch},
        {"one entry more, room for it in a long name",
         ZipBuilder().member(storedMember(std::string(60, 'n'), image)).entryCount(2).build(),
         ArchiveStatus::entryCountMismatch},
        {"more entries than the directory can hold", ZipBuilder(good).entryCount(0xFFFF).build(),
         ArchiveStatus::entryCountMismatch},
        {"1,000 entries in 46 bytes, the one header damaged", crowded, ArchiveStatus::entryCountMismatch},
        {"1 entry in 46 bytes, its header damaged", lone, ArchiveStatus::badDirectoryHeader},
        {"second disk", ZipBuilder(good).disk(1).build(), ArchiveStatus::splitArchive},
        {"ZIP64 end record", ZipBuilder(good).zip64EndRecord().build(), ArchiveStatus::ok},
        {"ZIP64 end record with an entry too many", ZipBuilder(good).zip64EndRecord().entryCount(3).build(),
         ArchiveStatus::entryCountMismatch},
        {"ZIP64 end record with a huge count", ZipBuilder(good).zip64EndRecord().entryCount(~std::uint64_t{0}).build(),
         ArchiveStatus::entryCountMismatch},
        {"ZIP64 end record on a second disk", ZipBuilder(good).zip64EndRecord().disk(1).build(), ArchiveStatus::splitArchive},
        {"ZIP64 directory offset far out",
         ZipBuilder(good).zip64EndRecord().directoryOffset(~std::uint64_t{0} - 10).build(),
         ArchiveStatus::directoryOutsideArchive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openArchive(c.bytes), c.expected);
        if (c.expected != ArchiveStatus::ok) {
            // The same reader serves all the cases, good ones among them. An empty list after a
            // failure shows that the entries of an archive opened earlier are not offered in place
            // of the ones that could not be read.
            EXPECT_TRUE(listed(archive).empty());
        }
    }
}

// Old writers gave the count of a directory of 65,536 entries or more modulo
// 65,536, without a ZIP64 end record: where the directory lies where its end
// record says, it is read to its end and its count taken modulo 65,536.
// Its entries are walked one at a time, as many as it holds.
TEST_F(ZipArchiveTest, ReadsACountModulo65536WhereTheDirectoryLiesWhereItsEndRecordSays)
{
    // One entry and 99999 repeats make 100000, and 100000 - 65536 = 34464 is what a 16-bit count
    // holds of it. The second builder makes exactly 65536 entries, whose count comes out as 0, the
    // same as for an empty directory.
    const ZipBuilder many = ZipBuilder().member(storedMember("a.d88", {'a'})).repeatLastEntry(99999);
    const ZipBuilder exact = ZipBuilder().member(storedMember("a.d88", {'a'})).repeatLastEntry(65535);
    struct Case {
        const char* name;
        Bytes bytes;
        ArchiveStatus expected;
        std::uint64_t count;
    };
    // An entry takes 46 + 5 = 51 bytes. The last case gives a directory of 51 * 99999 bytes with
    // the count that fits it modulo 65536, yet 51 bytes stay between its end and the end record,
    // so the count must be taken as it stands and fails. A ZIP64 count has 64 bits and no reason
    // to wrap, so it has to be exact.
    const Case cases[] = {
        {"100,000 entries counted 34,464", ZipBuilder(many).build(), ArchiveStatus::ok, 100000},
        {"65,536 entries counted 0", ZipBuilder(exact).build(), ArchiveStatus::ok, 65536},
        // Bytes before the archive are looked for only where the end record
        // counts an entry: a count of 0 finds no directory behind them.
        {"65,536 entries counted 0, behind a prefix", ZipBuilder(exact).prefix({'M', 'Z'}).build(),
         ArchiveStatus::entryCountMismatch, 0},
        {"100,000 entries with a ZIP64 end record", ZipBuilder(many).zip64EndRecord().build(), ArchiveStatus::ok, 100000},
        {"counted one fewer", ZipBuilder(many).entryCount(34463).build(), ArchiveStatus::entryCountMismatch, 0},
        {"counted one more", ZipBuilder(many).entryCount(34465).build(), ArchiveStatus::entryCountMismatch, 0},
        {"a ZIP64 end record's count is never taken modulo",
         ZipBuilder(many).zip64EndRecord().entryCount(34464).build(), ArchiveStatus::entryCountMismatch, 0},
        {"a directory that ends an entry before the end record is not counted modulo",
         ZipBuilder(many).directorySize(std::uint64_t{51} * 99999).entryCount(99999 % 65536).build(), ArchiveStatus::entryCountMismatch,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is compared for failed opens too: memberCount must be 0 then, and the walk
        // below must end at once.
        ASSERT_EQ(openArchive(c.bytes), c.expected);
        EXPECT_EQ(archive.memberCount(), c.count);
        std::uint64_t walked = 0;
        ZipMember member;
        // The entries are counted as they come instead of being gathered by listed, since an
        // archive here may have 100000 of them.
        while (archive.next(member)) {
            ++walked;
            EXPECT_EQ(member.rawName, "a.d88");
        }
        EXPECT_EQ(walked, c.count);
        // Walked again from the first.
        archive.rewind();
        if (c.count > 0) {
            ASSERT_TRUE(archive.next(member));
            ASSERT_EQ(archive.read(member, out), ArchiveStatus::ok);
            EXPECT_EQ(out, Bytes{'a'});
        }
    }
}

// Bytes before the archive (a self-extracting program's, or any prefix) are
// passed over by the distance between where the directory says it is and
// where it is found, when its first entry's local header is found by the
// same distance.
TEST_F(ZipArchiveTest, ReadsAnArchiveAfterBytesBeforeIt)
{
    const Bytes image = pattern(5000);
    ZipEntryPlan streamed = deflatedMember("streamed.d88", image);
    // The shift has to be applied to whatever is found by an offset. The three members cover that
    // for inflated data, for stored data and for a descriptor, which lies behind the data.
    streamed.dataDescriptor = true;
    const ZipBuilder archiveOf =
        ZipBuilder().member(deflatedMember("a.d88", image)).member(storedMember("b.txt", {'b'})).member(streamed);
    Bytes stub = {'M', 'Z'};
    stub.resize(4000, 0x90);
    struct Case {
        const char* name;
        Bytes bytes;
        ArchiveStatus expected;
    };
    // In the case of an archive before the archive there are two whole directories and two end
    // records, and the later one must win. In the last case the stated offset is 1, so the
    // distance reckoned from it leads to no local header of the first entry. No shift is then
    // made, and the open fails with a damaged header.
    const Case cases[] = {
        {"a program's 4000 bytes", ZipBuilder(archiveOf).prefix(stub).build(), ArchiveStatus::ok},
        {"one byte", ZipBuilder(archiveOf).prefix({0}).build(), ArchiveStatus::ok},
        {"a comment too", ZipBuilder(archiveOf).prefix(stub).comment("self-extracting").build(), ArchiveStatus::ok},
        {"an archive before it", ZipBuilder(archiveOf).prefix(ZipBuilder(archiveOf).build()).build(), ArchiveStatus::ok},
        {"the directory offset one past the shift", ZipBuilder(archiveOf).prefix(stub).directoryOffset(1).build(),
         ArchiveStatus::badDirectoryHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(c.bytes), c.expected);
        if (c.expected != ArchiveStatus::ok) {
            EXPECT_EQ(archive.memberCount(), 0U);
            continue;
        }
        const std::vector<ZipMember> members = listed(archive);
        ASSERT_EQ(members.size(), 3U);
        // The members are read through the fields that next gave, so the caller needs no knowledge
        // of the prefix.
        ASSERT_EQ(archive.read(members[0], out), ArchiveStatus::ok);
        EXPECT_EQ(out, image);
        ASSERT_EQ(archive.read(members[1], out), ArchiveStatus::ok);
        EXPECT_EQ(out, Bytes{'b'});
        ASSERT_EQ(archive.read(members[2], out), ArchiveStatus::ok);
        EXPECT_EQ(out, image);
    }
}

TEST_F(ZipArchiveTest, FindsAZip64EndRecordOnlyWhereItsLocatorPoints)
{
    Bytes bytes = ZipBuilder().member(storedMember("a", {'a'})).zip64EndRecord().build();
    // The locator is 20 bytes before the 22-byte end record; its offset of
    // the ZIP64 end record at 8.
    const std::size_t locator = bytes.size() - 22 - 20;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        ArchiveStatus expected;
    };
    // Byte 12 of the locator is the fifth byte of the 8-byte offset, so a 1 there adds 4 GiB. The
    // record's size field does not count its own first 12 bytes: 44 is right for 56 bytes, 43 is
    // less than the fixed fields need, and 45 would end one byte inside the locator.
    const Case cases[] = {
        {"offset one further", locator + 8, static_cast<std::uint8_t>(bytes[locator + 8] + 1),
         ArchiveStatus::badZip64EndRecord},
        {"offset past the locator", locator + 12, 0x01, ArchiveStatus::badZip64EndRecord},
        {"ZIP64 end record on another disk", locator + 4, 0x01, ArchiveStatus::splitArchive},
        {"two disks", locator + 16, 0x02, ArchiveStatus::splitArchive},
        {"ZIP64 record's signature", locator - 56, 0x51, ArchiveStatus::badZip64EndRecord},
        {"ZIP64 record's size too small", locator - 56 + 4, 43, ArchiveStatus::badZip64EndRecord},
        {"ZIP64 record's size past the locator", locator - 56 + 4, 45, ArchiveStatus::badZip64EndRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh copy, so the damage of one does not carry over into the next.
        Bytes changed = bytes;
        changed[c.at] = c.value;
        EXPECT_EQ(openArchive(changed), c.expected);
    }
}

// Bytes of a little-endian field written over an archive's.
void patch(Bytes& bytes, std::size_t at, std::uint64_t value, int count)
{
    // Writes the count lowest bytes of value, lowest first, and leaves the bytes around them
    // alone. Nothing is checked here: at + count must not pass the end of the bytes.
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// An archive on more than one disk is refused by whichever disk field says
// so: the end record's, the ZIP64 end record's and an entry's, the entry's
// ZIP64 disk where its own is maxed out.
TEST_F(ZipArchiveTest, RefusesASplitArchiveByEveryDiskField)
{
    const Bytes plain = ZipBuilder().member(storedMember("a", {'a'})).build();
    const Bytes wide = ZipBuilder().member(storedMember("a", {'a'})).zip64EndRecord().build();
    const std::size_t end = plain.size() - 22;
    // The ZIP64 end record begins 98 bytes before the end: 22 for the end record, 20 for the
    // locator and 56 for itself. This holds only without a comment, as here.
    const std::size_t record = wide.size() - 22 - 20 - 56;
    const std::size_t entry = 32;  // after the one member's 30 + 1 + 1 bytes
    // The bytes are taken by value, so that plain and wide stay whole and can be the base of many
    // cases.
    const auto changed = [](Bytes bytes, std::size_t at, std::uint64_t value, int count) {
        patch(bytes, at, value, count);
        return bytes;
    };
    // The ZIP64 field holds only the values whose own fields are maxed, in a fixed order. Here
    // that is the disk alone, so the 4 bytes of the disk are the whole field. The header's own
    // disk number, 2 bytes at 34, is maxed afterwards by hand, so that the reader turns to the
    // field.
    const auto entryDisk = [&](const Bytes& zip64Disk) {
        ZipEntryPlan p = storedMember("a", {'a'});
        p.centralExtra = extraField(0x0001, zip64Disk);
        Bytes bytes = ZipBuilder().member(p).build();
        patch(bytes, entry + 34, 0xFFFF, 2);
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        ArchiveStatus expected;
    };
    // An entry count for this disk that differs from the total also means more disks: 0 of 1
    // entries here. The last case gives the disk 2 bytes where 4 are needed, which is a damaged
    // field and not a disk of 0.
    const Case cases[] = {
        {"one disk", plain, ArchiveStatus::ok},
        {"the end record's disk", changed(plain, end + 4, 1, 2), ArchiveStatus::splitArchive},
        {"the end record's disk of the directory", changed(plain, end + 6, 1, 2), ArchiveStatus::splitArchive},
        {"the end record's entries on this disk", changed(plain, end + 8, 0, 2), ArchiveStatus::splitArchive},
        {"one disk, ZIP64", wide, ArchiveStatus::ok},
        {"the ZIP64 record's disk", changed(wide, record + 16, 1, 4), ArchiveStatus::splitArchive},
        {"the ZIP64 record's disk of the directory", changed(wide, record + 20, 1, 4), ArchiveStatus::splitArchive},
        {"the ZIP64 record's entries on this disk", changed(wide, record + 24, 0, 8), ArchiveStatus::splitArchive},
        {"an entry's disk", changed(plain, entry + 34, 1, 2), ArchiveStatus::splitArchive},
        {"an entry's disk maxed out, its ZIP64 disk 0", entryDisk({0, 0, 0, 0}), ArchiveStatus::ok},
        {"an entry's disk maxed out, its ZIP64 disk 1", entryDisk({1, 0, 0, 0}), ArchiveStatus::splitArchive},
        {"an entry's disk maxed out, its ZIP64 disk in 2 bytes", entryDisk({0, 0}), ArchiveStatus::badZip64Field},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(c.bytes), c.expected);
        if (c.expected == ArchiveStatus::ok) {
            ASSERT_EQ(readMember(archive, 0, out), ArchiveStatus::ok);
            EXPECT_EQ(out, Bytes{'a'});
        }
    }
}

// Names up to the longest a header holds, members' comments, and a
// directory larger than the window it is read through.
TEST_F(ZipArchiveTest, ReadsLongNamesCommentsAndADirectoryLargerThanItsWindow)
{
    ZipEntryPlan commented = storedMember("commented.d88", {'c'});
    commented.comment = "a member's comment";
    // The length fields of a header have 16 bits, so 65531 letters and the 4 of ".d88" make the
    // longest name possible. With a comment as long, one entry takes 46 + 65535 + 65535 = 131116
    // bytes, and the entry after it is found only if all of them are passed over.
    ZipEntryPlan longest = storedMember(std::string(65535 - 4, 'n') + ".d88", {'l'});
    longest.comment = std::string(65535, 'c');
    ZipBuilder many;
    for (int i = 0; i < 3000; ++i) {
        // Each name has 5 digits and 95 dashes, so an entry takes 146 bytes, and 3000 of them
        // 438000. As 146 is no power of two, entries fall across the edges of a window of any such
        // size. The data is the number's low byte.
        many.member(storedMember(std::to_string(10000 + i) + std::string(95, '-'), {static_cast<std::uint8_t>(i)}));
    }
    struct Case {
        const char* name;
        ZipBuilder builder;
        std::size_t count;
    };
    const Case cases[] = {
        {"a name of 2,000 bytes", ZipBuilder().member(storedMember(std::string(1996, 'n') + ".d88", {'n'})), 1},
        {"a member's comment, and a member after it",
         ZipBuilder().member(commented).member(storedMember("after.d88", {'a'})), 2},
        {"a name and a comment of 65,535 bytes each, and a member after them",
         ZipBuilder().member(longest).member(storedMember("after.d88", {'a'})), 2},
        {"3,000 entries, 438,000 bytes of directory", many, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(c.builder.build()), ArchiveStatus::ok);
        const std::vector<ZipMember> members = listed(archive);
        ASSERT_EQ(members.size(), c.count);
        for (std::size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(archive.read(members[i], out), ArchiveStatus::ok);
            ASSERT_EQ(out.size(), 1U);
        }
    }
    ASSERT_EQ(openArchive(ZipBuilder(many).build()), ArchiveStatus::ok);
    const std::vector<ZipMember> members = listed(archive);
    ASSERT_EQ(members.size(), 3000U);
    // The last entry is the one that shows an error in the walk: a slip of one byte anywhere
    // before it would spoil its name. Its data is the low byte of 2999, which is 2999 - 11 * 256 =
    // 183.
    EXPECT_EQ(members.back().rawName, "12999" + std::string(95, '-'));
    ASSERT_EQ(archive.read(members.back(), out), ArchiveStatus::ok);
    EXPECT_EQ(out, Bytes{static_cast<std::uint8_t>(2999)});
}

// What the end records' fields say is bounded by where they are: a comment
// that would run past the file's end, a ZIP64 locator that points past
// itself (at a ZIP64 record in the comment), and an end record inside the
// last member's data (an archive stored in the archive), which loses to
// the real one after it.
TEST_F(ZipArchiveTest, BoundsTheEndRecordsByWhereTheyAre)
{
    Bytes longComment = ZipBuilder().member(storedMember("a", {'a'})).build();
    // The last two bytes of the end record give the length of the comment. There is no comment, so
    // a length of 1 reaches one byte past the file, and the record no longer counts as an end
    // record.
    patch(longComment, longComment.size() - 2, 1, 2);
    EXPECT_EQ(openArchive(longComment), ArchiveStatus::noEndRecord);

    const ZipBuilder wide = ZipBuilder().member(storedMember("a", {'a'})).zip64EndRecord();
    const Bytes plainWide = ZipBuilder(wide).build();
    const std::size_t record = plainWide.size() - 22 - 20 - 56;
    // Takes the 56 bytes of a good ZIP64 end record to serve as the archive's comment. The copy
    // would pass every check of its contents, so it can be refused only for where it lies.
    const std::string copy(plainWide.begin() + static_cast<long>(record), plainWide.begin() + static_cast<long>(record) + 56);
    Bytes pastItself = ZipBuilder(wide).comment(copy).build();
    // With the copy merely lying in the comment the archive is good, which shows that the failure
    // two lines below comes from the locator's offset alone.
    ASSERT_EQ(openArchive(pastItself), ArchiveStatus::ok);
    // The file now ends with the locator, the end record and the comment of 56 bytes. The offset,
    // 8 bytes into the locator, is made to point at the copy in the comment, which is behind the
    // locator, while a ZIP64 end record must lie before it.
    patch(pastItself, pastItself.size() - 56 - 22 - 20 + 8, pastItself.size() - 56, 8);
    EXPECT_EQ(openArchive(pastItself), ArchiveStatus::badZip64EndRecord);

    // The inner archive is stored, so its directory and end record stand unchanged among the outer
    // one's bytes. Finding two members, and not the one named "inner.d88", shows which end record
    // was used.
    const Bytes inner = ZipBuilder().member(storedMember("inner.d88", {'i'})).build();
    ASSERT_EQ(openArchive(ZipBuilder()
                              .member(storedMember("first.d88", {'f'}))
                              .member(storedMember("inner.zip", inner))
                              .build()),
              ArchiveStatus::ok);
    const std::vector<ZipMember> members = listed(archive);
    ASSERT_EQ(members.size(), 2U);
    EXPECT_EQ(members[0].rawName, "first.d88");
    EXPECT_EQ(members[1].rawName, "inner.zip");
    ASSERT_EQ(archive.read(members[1], out), ArchiveStatus::ok);
    EXPECT_EQ(out, inner);
}

// One archive object opens one archive after another: nothing of the
// first's directory, read through the window, is taken for the second's,
// wherever the second's directory lies beside where the first's did.
TEST_F(ZipArchiveTest, OpensASecondArchiveWithNothingOfTheFirstsDirectory)
{
    // The first's directory starts at 30 + 5 + 200.
    const Bytes first = ZipBuilder().member(storedMember("a.d88", noise(200))).build();
    struct Case {
        const char* name;
        std::size_t dataSize;  // of the second's member, which its directory follows
    };
    // The second directory starts at 30 + 5 + the data size. With 154 that is 189, and the name
    // behind the 46-byte fixed part then begins at 235, just where the first directory began. A
    // window that still held the first archive would supply wrong bytes there. The other two sizes
    // put it at 235 and at 335.
    const Case cases[] = {
        {"its directory a header's fixed part before the first's", 200 - 46},
        {"its directory where the first's starts", 200},
        {"its directory after the first's", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(first), ArchiveStatus::ok);
        // Listing the first archive fills the window with its directory before the second is
        // opened; without that step there would be nothing old to be mistaken for new.
        ASSERT_EQ(listed(archive).size(), 1U);
        const Bytes data = pattern(c.dataSize);
        ASSERT_EQ(openArchive(ZipBuilder().member(storedMember("b.d88", data)).build()), ArchiveStatus::ok);
        const std::vector<ZipMember> members = listed(archive);
        ASSERT_EQ(members.size(), 1U);
        // The two names have the same length and differ in one letter, so an old entry would pass
        // every check of lengths and show only here.
        EXPECT_EQ(members[0].rawName, "b.d88");
        ASSERT_EQ(archive.read(members[0], out), ArchiveStatus::ok);
        EXPECT_EQ(out, data);
    }
}

TEST_F(ZipArchiveTest, TakesTheEndRecordWhoseCommentEndsTheArchive)
{
    // A comment may hold what looks like an end record of its own.
    const std::string fake = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    struct Case {
        const char* name;
        std::string comment;
    };
    // The imitation has zeros after its signature, so it states a comment of length 0. With "
    // after" behind it, it does not reach the end of the file and is ruled out by that. In the
    // last case it does reach the end, so its length cannot rule it out. The longest comment puts
    // the true record 65535 + 22 = 65557 bytes before the end, the furthest it can be.
    const Case cases[] = {
        {"no comment", ""},
        {"a comment", "collection of disks"},
        {"a comment of 65535 bytes", std::string(65535, 'c')},
        {"a comment that holds an end record", "before " + fake + " after"},
        {"a comment that ends in an end record", "before " + fake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openArchive(ZipBuilder().member(storedMember("a", {'a'})).comment(c.comment).build()), ArchiveStatus::ok);
        // The whole comment has to come back, the imitation included. Had the reader settled for
        // the false record, the comment would be empty and the directory without entries.
        EXPECT_EQ(archive.comment(), c.comment);
        ASSERT_EQ(listed(archive).size(), 1U);
        ASSERT_EQ(readMember(archive, 0, out), ArchiveStatus::ok);
    }
}

TEST_F(ZipArchiveTest, KeepsZip64SizesAndOffsets)
{
    const Bytes image = pattern(2000);
    ZipEntryPlan p = deflatedMember("big.d88", image);
    // The values are small, but the plan puts them in ZIP64 form all the same. The reader has to
    // go by the form and deliver the numbers from the field, not the maxed ones in the header.
    p.zip64 = true;
    ASSERT_EQ(openArchive(ZipBuilder().member(storedMember("a", {'a'})).member(p).zip64EndRecord().build()), ArchiveStatus::ok);
    const ZipMember member = listed(archive).at(1);
    EXPECT_EQ(member.uncompressedSize, image.size());
    EXPECT_EQ(member.compressedSize, deflateRaw(image).size());
    // The first member takes 30 + 1 + 1 = 32 bytes, so the second begins there.
    EXPECT_EQ(member.localHeaderOffset, 32U);
    ASSERT_EQ(readMember(archive, 1, out), ArchiveStatus::ok);
    EXPECT_EQ(out, image);

    // A compressed size maxed out: a ZIP64 field too short for it is
    // damage, whatever follows it; without a ZIP64 field the maxed value is
    // taken as it stands.
    struct Case {
        const char* name;
        Bytes extra;
        ArchiveStatus expected;
        std::uint64_t compressedSize;
    };
    const Case cases[] = {
        {"a ZIP64 field too short", extraField(0x0001, Bytes(4, 0)), ArchiveStatus::badZip64Field, 0},
        {"a ZIP64 field too short, then a whole one",
         concat({extraField(0x0001, Bytes(4, 0)), extraField(0x0001, le64(1))}), ArchiveStatus::badZip64Field, 0},
        {"a whole ZIP64 field", extraField(0x0001, le64(1)), ArchiveStatus::ok, 1},
        {"no ZIP64 field", {}, ArchiveStatus::ok, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZipEntryPlan maxed = storedMember("s", {'s'});
        // Only the compressed size is maxed, so a whole ZIP64 field needs just one value of 8
        // bytes. These faults are in the directory and fail the open itself, where the same fault
        // in a local header fails only the read of that member.
        maxed.compressedSize = 0xFFFFFFFF;
        maxed.centralExtra = c.extra;
        ASSERT_EQ(openArchive(ZipBuilder().member(maxed).build()), c.expected);
        if (c.expected == ArchiveStatus::ok) {
            // Without a field the size stays 4294967295, which the file cannot hold. The open
            // accepts it all the same; the test looks at the listed value and does not read the
            // member.
            EXPECT_EQ(listed(archive).at(0).compressedSize, c.compressedSize);
        }
    }
}

TEST_F(ZipArchiveTest, KeepsNamesAsRawBytesAndTellsWhichAreUtf8)
{
    // The length is given because the name has a zero byte as its second one. Made from a plain
    // literal the string would end after "a".
    const std::string withNul("a\0b.d88", 7);
    const std::string japanese = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";  // ディスク.d88
    const std::string shiftJis = "\x83\x66\x83\x42\x83\x58\x83\x4E.d88";
    const Bytes shiftJisBytes(shiftJis.begin(), shiftJis.end());

    ZipEntryPlan nul = storedMember(withNul, {'1'});
    ZipEntryPlan parent = storedMember("../../etc/x.d88", {'2'});
    ZipEntryPlan flagged = storedMember(japanese, {'3'});
    // Bit 11 of the flags says that the name is UTF-8. The raw bytes are not changed by it: the
    // reader passes the flag on and leaves the conversion to its caller.
    flagged.flags = 0x0800;
    ZipEntryPlan unicode = storedMember(shiftJis, {'4'});
    // The Unicode path field carries the CRC-32 of the raw name it was made for. That ties it to
    // this name: if a tool renames the entry and leaves the field, the two no longer agree.
    unicode.centralExtra = unicodePathField(crcOf(shiftJisBytes), japanese);
    ZipEntryPlan staleUnicode = storedMember(shiftJis, {'5'});
    // The checksum is off by one bit, so the field belongs to some other name. It is to be left
    // out, and the entry still opens and reads under its raw name.
    staleUnicode.centralExtra = unicodePathField(crcOf(shiftJisBytes) ^ 1U, japanese);
    ZipEntryPlan plain = storedMember(shiftJis, {'6'});
    ZipEntryPlan afterOther = storedMember(shiftJis, {'7'});
    // A field of another kind comes first, so the reader has to step over it by its length to
    // reach the one it wants.
    afterOther.centralExtra = concat({extraField(0x5455, Bytes(5, 0)), unicodePathField(crcOf(shiftJisBytes), japanese)});
    ASSERT_EQ(openArchive(ZipBuilder()
                              .member(nul)
                              .member(parent)
                              .member(flagged)
                              .member(unicode)
                              .member(staleUnicode)
                              .member(plain)
                              .member(afterOther)
                              .build()),
              ArchiveStatus::ok);
    const auto& m = listed(archive);
    ASSERT_EQ(m.size(), 7U);
    struct Expected {
        std::string rawName;
        bool utf8Flag;
        std::optional<std::string> unicodePath;
    };
    // The table follows the order of the directory. The path that leads upwards is expected back
    // letter by letter: the archive reader does not alter names, so whoever writes files by them
    // has to decide what to do with such a one.
    const Expected expected[] = {
        {withNul, false, std::nullopt},  {"../../etc/x.d88", false, std::nullopt}, {japanese, true, std::nullopt},
        {shiftJis, false, japanese},     {shiftJis, false, std::nullopt},          {shiftJis, false, std::nullopt},
        {shiftJis, false, japanese},
    };
    for (std::size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].rawName, expected[i].rawName);
        EXPECT_EQ(m[i].utf8Flag, expected[i].utf8Flag);
        EXPECT_EQ(m[i].unicodePath, expected[i].unicodePath);
        ASSERT_EQ(readMember(archive, i, out), ArchiveStatus::ok);
        // The data of the members are the digits '1' to '7' in directory order, so the names are
        // checked together with the bytes that belong to them.
        EXPECT_EQ(out, Bytes{static_cast<std::uint8_t>('1' + i)});
    }
    // Without an archive open, no member reads.
    EXPECT_EQ(ZipArchive().read(m[0], out), ArchiveStatus::noSuchMember);
}

TEST_F(ZipArchiveTest, GivesEachStatusItsOwnReason)
{
    struct Case {
        ArchiveStatus status;
        const char* text;
    };
    const Case cases[] = {
        {ArchiveStatus::ok, "read"},
        {ArchiveStatus::readRefused, "input/output error"},
        {ArchiveStatus::directoryUnreadable, "directory cannot be read: the file ends before its size"},
        {ArchiveStatus::noEndRecord, "directory cannot be read: no end of central directory record"},
        {ArchiveStatus::splitArchive, "directory cannot be read: the archive is split over several disks"},
        {ArchiveStatus::badZip64EndRecord, "directory cannot be read: the ZIP64 end record is missing or damaged"},
        {ArchiveStatus::directoryOutsideArchive, "directory cannot be read: it lies outside the archive"},
        {ArchiveStatus::badDirectoryHeader, "directory cannot be read: a central directory header is damaged"},
        {ArchiveStatus::badZip64Field, "directory cannot be read: a ZIP64 extra field is too short"},
        {ArchiveStatus::entryCountMismatch,
         "directory cannot be read: it holds a number of entries other than its end record gives"},
        {ArchiveStatus::noSuchMember, "no such member"},
        {ArchiveStatus::encrypted, "encrypted"},
        {ArchiveStatus::unsupportedMethod, "compression method 14 (LZMA) is not read"},
        {ArchiveStatus::largerThan4GiB, "larger than 4 GiB"},
        {ArchiveStatus::badLocalHeader, "local header missing or damaged"},
        {ArchiveStatus::localHeaderMismatch, "local header disagrees with the directory"},
        {ArchiveStatus::dataOutsideArchive, "data lies outside the archive's members"},
        {ArchiveStatus::dataDescriptorMismatch, "data descriptor disagrees with the directory"},
        {ArchiveStatus::memberUnreadable, "the archive ends before the member's data"},
        {ArchiveStatus::storedSizeDiffersFromDirectory, "stored size differs from the directory"},
        {ArchiveStatus::badDeflateData, "deflate data damaged"},
        {ArchiveStatus::inflatedSizeMismatch, "inflates to a size other than its header gives"},
        {ArchiveStatus::crc32Mismatch, "CRC-32 mismatch"},
        {ArchiveStatus::overlappingMember, "member overlaps another member"},
        {ArchiveStatus::outOfMemory, "too large for the memory at hand"},
    };
    // Collects the texts to show that no two statuses share one, as a user sees only the text. A
    // status that is added needs a line in the table above to be covered.
    std::set<std::string> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Method 14 and EIO are passed for every status, but they belong only to the texts of
        // unsupportedMethod and readRefused; the others must come out the same without them.
        EXPECT_EQ(zipStatusText(c.status, 14, EIO), c.text);
        EXPECT_TRUE(seen.insert(c.text).second);
    }
    // The methods writers use are named; any other is its number.
    const std::pair<std::uint16_t, const char*> methods[] = {
        {1, "compression method 1 (shrunk) is not read"},
        {2, "compression method 2 (reduced) is not read"},
        {3, "compression method 3 (reduced) is not read"},
        {4, "compression method 4 (reduced) is not read"},
        {5, "compression method 5 (reduced) is not read"},
        {6, "compression method 6 (imploded) is not read"},
        {9, "compression method 9 (deflate64) is not read"},
        {12, "compression method 12 (bzip2) is not read"},
        {14, "compression method 14 (LZMA) is not read"},
        {93, "compression method 93 (Zstandard) is not read"},
        {95, "compression method 95 (XZ) is not read"},
        {98, "compression method 98 (PPMd) is not read"},
        {7, "compression method 7 is not read"},
        {200, "compression method 200 is not read"},
    };
    // The error number is left out of this call, since an unsupported method has none. Methods 7
    // and 200 have no name and show the plain form.
    for (const auto& [method, text] : methods) {
        SCOPED_TRACE(method);
        EXPECT_EQ(zipStatusText(ArchiveStatus::unsupportedMethod, method), text);
    }
}

// A read that the system refuses is a status of its own, with the system's
// reason, wherever it falls: never the archive's end or damage. The archive
// is larger than the end that open reads first, so that its members lie
// before it.
TEST(ZipArchiveRefusals, ARefusedReadIsSaidWithTheSystemsReasonWhereverItFalls)
{
    const Bytes stored = noise(4000);
    const Bytes image = pattern(9000);
    const Bytes archiveBytes = ZipBuilder()
                                   .member(storedMember("a.d88", stored))
                                   .member(deflatedMember("b.d88", image))
                                   .member(storedMember("pad.bin", noise(70000)))
                                   .build();
    const std::int64_t size = static_cast<std::int64_t>(archiveBytes.size());
    const std::int64_t storedData = 30 + 5;
    // The first member is a 30-byte header, a name of 5 and 4000 bytes, so the second header
    // begins at 4035 and its data at 4070.
    const std::int64_t deflatedHeader = storedData + static_cast<std::int64_t>(stored.size());
    const std::int64_t deflatedData = deflatedHeader + 30 + 5;
    // The end record holds the offset of the directory at 16. Reading it from the archive spares
    // the test from adding up the sizes of the members, one of them deflated.
    const std::int64_t directory = static_cast<std::int64_t>(readLe32(archiveBytes.data() + size - 22 + 16));
    struct Case {
        const char* name;
        std::int64_t failFrom;
        ArchiveStatus open;
        std::size_t member;  // the member read, when the directory reads
        bool startRefused;   // whether its first 32 bytes reach the failing byte
    };
    // Each failing byte is chosen to lie in one part of the layout. Byte 31 is inside the first
    // name, which takes 30 to 34. Byte 1035 is in the stored data but behind the first 32 bytes,
    // so a start can be read there while the whole cannot.
    const Case cases[] = {
        {"the end record", size - 10, ArchiveStatus::readRefused, 0, false},
        {"the central directory", directory + 50, ArchiveStatus::readRefused, 0, false},
        {"a local header", 10, ArchiveStatus::ok, 0, true},
        {"a local header's name", 31, ArchiveStatus::ok, 0, true},
        {"inside a stored member's data", storedData + 1000, ArchiveStatus::ok, 0, false},
        {"a deflated member's local header", deflatedHeader + 4, ArchiveStatus::ok, 1, true},
        // Its start is inflated from the first compressed bytes.
        {"inside a deflated member's data", deflatedData + 20, ArchiveStatus::ok, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One bad byte: reads before and after it succeed.
        FailingSource source(archiveBytes, c.failFrom, c.failFrom + 1);
        ZipArchive archive;
        const ArchiveStatus opened = archive.open(source);
        EXPECT_EQ(opened, c.open);
        if (opened != ArchiveStatus::ok) {
            // The reason must be kept after a failed open, because the status alone says only that
            // a read was refused, not why.
            EXPECT_EQ(archive.readError(), EIO);
            EXPECT_EQ(zipStatusText(opened, 0, archive.readError()), "input/output error");
            continue;
        }
        ZipMember member;
        // The member at index n is the one that the call number n + 1 of next gives, hence the
        // loop up to and including c.member.
        for (std::size_t i = 0; i <= c.member; ++i) {
            ASSERT_TRUE(archive.next(member));
        }
        std::uint8_t start[32] = {};
        EXPECT_EQ(archive.readStart(member, start, sizeof start),
                  c.startRefused ? ArchiveStatus::readRefused : ArchiveStatus::ok);
        std::vector<std::uint8_t> out{1, 2, 3};
        // The whole read passes the failing byte in each case that gets here, whether or not the
        // start did. The vector holds three bytes beforehand so that its being cleared can be
        // seen.
        EXPECT_EQ(archive.read(member, out), ArchiveStatus::readRefused);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(archive.readError(), EIO);
        EXPECT_EQ(zipStatusText(ArchiveStatus::readRefused, member.method, archive.readError()), "input/output error");
    }
}

// Archives from real writers, made by WriterArchives.cmake when the test
// run starts; each member is compared with the file it was made from.
TEST(ZipWriters, ReadsWhatRealWritersMake)
{
    // The folder comes from the environment, so the test program can also be run on its own. It is
    // then skipped, as a missing folder says nothing about the reader.
    const char* folder = std::getenv("D88ZIP_WRITER_ARCHIVES");
    if (folder == nullptr) {
        GTEST_SKIP() << "no archives of real writers: ctest makes them (D88ZIP_WRITER_ARCHIVES)";
    }
    const std::filesystem::path dir = std::filesystem::u8path(folder);
    const std::string japanese = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";
    struct Member {
        std::string name;
        int method;  // -1: whichever the writer chose
    };
    struct Case {
        const char* archive;
        bool byZip;
        std::vector<Member> members;
        ArchiveStatus expected;
        bool descriptors;
    };
    // An empty file is expected as stored even in the deflated archives, as there is nothing to
    // compress. The encrypted archive still opens and lists its names and sizes, since only the
    // members' data is encrypted; its status applies to each read.
    const Case cases[] = {
        {"cmake.zip", false, {{"image.d88", -1}, {"empty.d88", -1}, {"noise.txt", -1}, {japanese, -1}}, ArchiveStatus::ok,
         false},
        {"stored.zip", true, {{"image.d88", 0}, {"empty.d88", 0}, {"noise.txt", 0}}, ArchiveStatus::ok, false},
        {"deflated.zip", true, {{"image.d88", 8}, {"empty.d88", 0}, {"noise.txt", 8}, {japanese, 8}}, ArchiveStatus::ok,
         false},
        {"encrypted.zip", true, {{"image.d88", 8}, {"noise.txt", 8}}, ArchiveStatus::encrypted, false},
        {"zip64.zip", true, {{"image.d88", 8}, {"empty.d88", 0}, {"noise.txt", 8}}, ArchiveStatus::ok, false},
        {"streamed.zip", true, {{"image.d88", 8}, {"noise.txt", 8}}, ArchiveStatus::ok, true},
    };
    // A file of this name in the folder marks that the zip program was not there. The cases made
    // by it are then passed over, while CMake's own archive is still checked.
    const bool zipMissing = std::filesystem::exists(dir / "zip-missing");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        if (c.byZip && zipMissing) {
            std::printf("[  SKIPPED ] %s: zip was not found when the archives were made\n", c.archive);
            continue;
        }
        FileSource file;
        ASSERT_TRUE(file.open((dir / c.archive).u8string().c_str()));
        ZipArchive archive;
        ASSERT_EQ(archive.open(file), ArchiveStatus::ok);
        ASSERT_EQ(listed(archive).size(), c.members.size());
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            const Member& want = c.members[i];
            const ZipMember got = listed(archive)[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got.rawName, want.name);
            // Whether a writer adds a Unicode path is its own affair, so the field is not
            // demanded. Where it is present it has to give the same name.
            if (got.unicodePath) {
                EXPECT_EQ(*got.unicodePath, want.name);
            }
            if (want.method >= 0) {
                EXPECT_EQ(got.method, want.method);
            }
            if (c.descriptors) {
                EXPECT_TRUE(got.hasDataDescriptor());
            }
            // The sizes and data are compared with the files the archives were made from, so the
            // test does not depend on what compressed form a writer chose.
            const Bytes original = readFile(dir / "in" / std::filesystem::u8path(want.name));
            EXPECT_EQ(got.uncompressedSize, original.size());
            std::vector<std::uint8_t> bytes;
            ASSERT_EQ(readMember(archive, i, bytes), c.expected);
            if (c.expected == ArchiveStatus::ok) {
                EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), original);
            }
        }
    }
    if (zipMissing) {
        // The skip comes last, so that CMake's archive has been checked by then and a failure in
        // it still counts, while the report shows that the run was not complete.
        GTEST_SKIP() << "zip was not found when the archives were made: only CMake's archive was read";
    }
}

// The file source: positioned reads of the file, its size from the system.
TEST(FileSource, ReadsAnArchiveFromItsFile)
{
    const TempDir dir;
    const Bytes image = pattern(100000);
    writeFile(dir.path() / "a.zip",
              ZipBuilder().member(deflatedMember("a.d88", image)).member(storedMember("b.d88", {'b'})).build());
    FileSource file;
    ASSERT_TRUE(file.open((dir.path() / "a.zip").string().c_str()));
    ZipArchive archive;
    ASSERT_EQ(archive.open(file), ArchiveStatus::ok);
    std::vector<std::uint8_t> out;
    // The second member is read before the first, so the source has to go back in the file. That
    // works because each read names its position.
    ASSERT_EQ(readMember(archive, 1, out), ArchiveStatus::ok);
    EXPECT_EQ(out, Bytes{'b'});
    ASSERT_EQ(readMember(archive, 0, out), ArchiveStatus::ok);
    EXPECT_EQ(out, image);

    std::uint8_t byte = 0;
    // Reading at the end or before the start delivers 0 bytes and does not touch what lies outside
    // the file.
    EXPECT_EQ(file.readAt(file.size(), &byte, 1).count, 0);
    EXPECT_EQ(file.readAt(-1, &byte, 1).count, 0);
    // The object still has the first file open here. A failed open must not leave that one in
    // place, or later reads would come from a file the caller did not ask for.
    EXPECT_FALSE(file.open((dir.path() / "missing.zip").string().c_str()));
    EXPECT_FALSE(file.isOpen());
    // On some systems a folder can be opened like a file and fails only when it is read, so it has
    // to be refused at the opening.
    EXPECT_FALSE(file.open(dir.path().string().c_str()));
}

TEST(MemorySource, ReadsNoFurtherThanItsBytes)
{
    const Bytes bytes{1, 2, 3};
    MemorySource memory(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    std::uint8_t got[4] = {9, 9, 9, 9};
    // Four bytes are asked for at position 1 of three, so two are delivered and the count says so.
    // The array is filled with 9 beforehand, and the 9 at index 2 shows that nothing was written
    // past the count.
    EXPECT_EQ(memory.readAt(1, got, 4).count, 2);
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[1], 3);
    EXPECT_EQ(got[2], 9);
    EXPECT_EQ(memory.readAt(3, got, 1).count, 0);
    EXPECT_EQ(memory.readAt(-1, got, 1).count, 0);
}

// Bytes in memory given at most a few at a time, as a pipe or a file that a
// signal interrupts may give them, or of a size that the source cannot tell.
class TricklingSource final : public ByteSource {
public:
    // most bounds what one read delivers, and sized decides whether the size is told or given as
    // unknown. The two are independent, so the one class serves both parts of the test below.
    TricklingSource(const Bytes& bytes, std::int32_t most, bool sized)
        : memory(bytes.data(), static_cast<std::int64_t>(bytes.size())), largestRead(most), knowsSize(sized)
    {
    }

    std::int64_t size() const override { return knowsSize ? memory.size() : unknownSize; }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override
    {
        // The reader is held to its side of the bargain as well: it must not ask for a position
        // before the start nor for no bytes at all, which a loop that goes on until all is there
        // could do after its last piece.
        EXPECT_GE(position, 0);
        EXPECT_GT(count, 0);
        ++reads;
        // Delivers the smaller of the two numbers: asked for 46 with a limit of 7, it gives 7, and
        // the caller needs seven reads, the last of them for 4 bytes. A short count is therefore
        // no sign of the end.
        return memory.readAt(position, destination, std::min(count, largestRead));
    }

    // Does the actual reading, so that positions and the end behave as with plain memory and only
    // the size of the pieces differs.
    MemorySource memory;
    std::int32_t largestRead;
    bool knowsSize;
    // Counts the calls, so that the test can show that an archive of unknown size is given up
    // without searching it.
    std::int64_t reads = 0;
};

// The archive reader asks again for what a read did not deliver: through a
// source that gives a byte, a few or a block a read, the directory and every
// member read as they do from memory, the directory's end found from the
// end, local headers, data descriptors and deflated data alike.
TEST(ByteSource, ArchiveReadsWholeFromASourceThatDeliversInPieces)
{
    // The members cover each path that reads from the source: inflated data, stored data, a
    // descriptor behind the data and sizes in ZIP64 form. The comment and the ZIP64 end record do
    // the same for the search at the end.
    ZipEntryPlan streamed = deflatedMember("streamed.d88", pattern(5000));
    streamed.dataDescriptor = true;
    ZipEntryPlan wide = storedMember("wide.d88", pattern(3000));
    wide.zip64 = true;
    const Bytes bytes = ZipBuilder()
                            .member(deflatedMember("a.d88", pattern(100000)))
                            .member(storedMember("b.d88", pattern(70000)))
                            .member(streamed)
                            .member(wide)
                            .comment("pieces")
                            .zip64EndRecord()
                            .build();
    MemorySource whole(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // One byte at a time breaks every field wider than a byte. Seven divides neither the 22 bytes
    // of the end record nor the 46 of a directory header, so pieces end in the middle of fields,
    // and 4096 breaks only the larger data.
    for (const std::int32_t most : {1, 7, 4096}) {
        SCOPED_TRACE(most);
        // Opened again for each, since a member reads once for each open.
        ZipArchive expected;
        ASSERT_EQ(expected.open(whole), ArchiveStatus::ok);
        TricklingSource pieces(bytes, most, true);
        ZipArchive archive;
        ASSERT_EQ(archive.open(pieces), ArchiveStatus::ok);
        EXPECT_EQ(archive.comment(), "pieces");
        ASSERT_EQ(listed(archive).size(), listed(expected).size());
        for (std::size_t i = 0; i < listed(archive).size(); ++i) {
            SCOPED_TRACE(listed(archive)[i].rawName);
            std::vector<std::uint8_t> want;
            std::vector<std::uint8_t> got;
            // The same member is read from plain memory to compare with. Both archives must still
            // have it unread, which is why both are opened inside the loop.
            ASSERT_EQ(readMember(expected, i, want), ArchiveStatus::ok);
            ASSERT_EQ(readMember(archive, i, got), ArchiveStatus::ok);
            EXPECT_EQ(got, want);
        }
    }
    // Where the source cannot tell its size, there is no end to read the
    // directory back from: the archive says so at once, and lists nothing.
    TricklingSource unsized(bytes, 4096, false);
    ZipArchive archive;
    EXPECT_EQ(archive.open(unsized), ArchiveStatus::directoryUnreadable);
    EXPECT_TRUE(listed(archive).empty());
    // At most one read is allowed, since without a size no position near the end can be worked out
    // and going through the source from the front would not be the answer.
    EXPECT_LE(unsized.reads, 1);
}

}  // namespace
