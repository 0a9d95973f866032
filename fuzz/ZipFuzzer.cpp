// The input bytes are a ZIP archive, read from memory. Its directory is read,
// then members are read into one buffer, and every result is checked against
// what the archive reader promises: a member read whole has the size and the
// CRC-32 the directory gives, a failed read leaves nothing, the buffer never
// grows past a member's claimed size and one byte, every outcome has a
// reason, the directory lists as many entries as open() counted, and the
// start of a member read whole is its first bytes.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "d88/MemorySource.h"
#include "archive/ZipArchive.h"

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "zip fuzzer: %s\n", what);
        std::abort();
    }
}

// Enough members to reach any field of a small archive, few enough that an
// input of many entries sharing one deflate stream stays quick.
constexpr std::size_t membersRead = 16;

std::vector<std::uint8_t> bytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemorySource memory(data, static_cast<std::int64_t>(size));
    ZipArchive archive;
    const ArchiveStatus opened = archive.open(memory);
    require(!zipStatusText(opened).empty(), "a directory outcome without a reason");
    ZipMember member;
    if (opened != ArchiveStatus::ok) {
        require(archive.memberCount() == 0 && !archive.next(member), "members listed by a directory that was not read");
        return 0;
    }
    // Each entry takes 46 bytes of the archive at least.
    require(archive.memberCount() <= size / 46, "more members than the archive can hold");
    require(archive.comment().size() <= 0xFFFF, "a comment longer than its field");

    bytes.clear();
    std::uint64_t listed = 0;
    while (archive.next(member)) {
        ++listed;
        if (listed > membersRead) {
            continue;
        }
        // The start first, which leaves the member to read whole.
        std::uint8_t start[32] = {};
        const ArchiveStatus started = archive.readStart(member, start, sizeof start);
        require(!zipStatusText(started, member.method).empty(), "a start's outcome without a reason");
        const std::size_t capacityBefore = bytes.capacity();
        const ArchiveStatus status = archive.read(member, bytes);
        require(!zipStatusText(status, member.method).empty(), "a member outcome without a reason");
        require(bytes.capacity() <= capacityBefore || bytes.capacity() <= member.uncompressedSize + 1,
                "the buffer grew past the claimed size");
        if (status == ArchiveStatus::ok) {
            require(bytes.size() == member.uncompressedSize, "a member read with a size other than its claim");
            require(!member.encrypted() && (member.method == 0 || member.method == 8), "an unreadable member read");
            const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
            require(crc == member.crc32, "a member read with another CRC-32");
            require(started == ArchiveStatus::ok || bytes.size() < sizeof start, "a start not read of a member read");
            require(started != ArchiveStatus::ok || std::equal(start, start + sizeof start, bytes.begin()),
                    "a start other than the member's first bytes");
        } else {
            require(bytes.empty(), "a failed read left bytes");
        }
    }
    require(listed == archive.memberCount(), "a directory that lists other than its count of entries");
    return 0;
}
