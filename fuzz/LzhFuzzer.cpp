// The input bytes are an LZH archive, read from memory. Its headers are
// read one after another, and members are read into one buffer, and every
// result is checked against what the LZH reader promises: no member's data
// lies past the input, a member read whole has the size and the CRC-16 its
// header gives, a failed read leaves nothing, the buffer never grows past a
// member's claimed size, every outcome has a reason, and a second reading
// of the same bytes gives the same answers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "d88/MemorySource.h"
#include "archive/LzhArchive.h"

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "lzh fuzzer: %s\n", what);
        std::abort();
    }
}

// Enough members to reach any field of a small archive.
constexpr std::size_t membersRead = 16;
// Blocks of codes that take no bits decode a few bytes to a member's whole
// claim, up to 2 GiB, in the time and memory of that claim, as the reader
// promises; members that claim more than this are listed, not read, so
// that the time limit finds the faults.
constexpr std::uint64_t largestRead = std::uint64_t{16} << 20;

// The CRC-16 worked out apart from the reader's: bit by bit from the top of
// a table-less loop over each byte's bits, lowest first.
std::uint16_t crcOf(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = ((crc ^ (static_cast<std::uint32_t>(byte) >> bit)) & 1U) != 0;
            crc = (crc >> 1) ^ (set ? 0xA001U : 0U);
        }
    }
    return static_cast<std::uint16_t>(crc);
}

bool readable(const LzhMember& member)
{
    return member.method == "-lh0-" || member.method == "-lh5-" || member.method == "-lh6-" ||
           member.method == "-lh7-";
}

// One reading of the archive: each header's status, and each member's
// status and CRC-16 where it read.
struct Answers {
    std::vector<int> outcomes;
    std::vector<std::uint16_t> crcs;
    bool operator==(const Answers& other) const { return outcomes == other.outcomes && crcs == other.crcs; }
};

std::vector<std::uint8_t> bytes;

Answers readAll(const std::uint8_t* data, std::size_t size)
{
    MemorySource memory(data, static_cast<std::int64_t>(size));
    LzhArchive archive;
    archive.open(memory);
    Answers answers;
    LzhMember member;
    std::size_t members = 0;
    for (;;) {
        const ArchiveStatus status = archive.next(member);
        answers.outcomes.push_back(static_cast<int>(status));
        require(!lzhStatusText(status, member.method, member.level).empty(), "a header outcome without a reason");
        if (status != ArchiveStatus::ok) {
            require(archive.next(member) == ArchiveStatus::end, "a member after the archive's end");
            break;
        }
        ++members;
        // Each header takes 22 bytes of the archive at least.
        require(members <= size / 22, "more members than the archive can hold");
        require(member.dataStart <= size && member.compressedSize <= size - member.dataStart,
                "a member's data past the input");
        require(member.method.size() == 5, "a method of other than five bytes");
        if (members > membersRead || member.originalSize > largestRead) {
            continue;
        }
        const std::size_t capacityBefore = bytes.capacity();
        const ArchiveStatus read = archive.read(member, bytes);
        answers.outcomes.push_back(static_cast<int>(read));
        require(!lzhStatusText(read, member.method).empty(), "a member outcome without a reason");
        require(bytes.capacity() <= capacityBefore || bytes.capacity() <= member.originalSize,
                "the buffer grew past the claimed size");
        if (read == ArchiveStatus::ok) {
            require(bytes.size() == member.originalSize, "a member read with a size other than its claim");
            require(readable(member) && !member.folder(), "an unreadable member read");
            const std::uint16_t crc = crcOf(bytes);
            require(crc == member.crc16, "a member read with another CRC-16");
            answers.crcs.push_back(crc);
        } else {
            require(bytes.empty(), "a failed read left bytes");
        }
    }
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Answers first = readAll(data, size);
    bytes.clear();
    bytes.shrink_to_fit();
    require(readAll(data, size) == first, "a second reading with other answers");
    return 0;
}
