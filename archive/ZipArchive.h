#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "d88/ByteSource.h"
#include "archive/ZipMember.h"
#include "archive/ArchiveStatus.h"

// Read-only access to a ZIP archive: the members its central directory lists,
// in the directory's order, and each member's bytes, stored or deflated.
// The central directory is the authority; a local header is read only to
// find where the data starts and must agree with the directory. It never
// prints and never throws; every outcome is a ArchiveStatus.
class ZipArchive final : public Archive {
public:
    // Members that claim more than this are not read.
    static constexpr std::uint64_t largestMember = std::uint64_t{4} << 30;

    // Reads the directory of the archive, whose source (a file, or bytes in
    // memory) stays the caller's and must outlive every read. The archive
    // ends at the source's size, so a source that cannot tell it (a pipe)
    // has no directory to find. Every entry is read once and none is kept,
    // so that memory does not grow with the directory. On a failure the
    // archive has no member.
    [[nodiscard]] ArchiveStatus open(ByteSource& archive) override;
    // The number of entries of the directory.
    std::uint64_t memberCount() const { return entryCount; }
    // The end record's comment, its bytes as they are.
    const std::string& comment() const { return endComment; }

    // The entries in the directory's order, one at a time: next() reads the
    // one after the last it gave into member, false after the last; rewind()
    // starts again from the first. Open starts there too.
    void rewind() override;
    [[nodiscard]] bool next(ZipMember& member);

    // Reads a member whole into bytes, replacing what they held (their room
    // is kept where it holds the member: MemberRoom.h): its data copied or
    // inflated, its size and CRC-32 checked against the directory. Inflating
    // stops one byte past the size the directory gives, so a member costs no
    // more than that; a member whose bytes the memory at hand cannot hold is
    // refused. A member whose local header and data overlap those of a
    // member read before is refused, so that no byte of the archive is read
    // twice: a member reads once for each open of the archive. On a failure
    // bytes are left empty.
    [[nodiscard]] ArchiveStatus read(const ZipMember& member, std::vector<std::uint8_t>& bytes);

    // Reads the first count bytes of a member into destination, to tell
    // what it holds: its data copied or inflated as far as they go, not
    // checked against the CRC-32, which is of the whole. Anything but ok
    // when the member has fewer bytes, or cannot be read. No span is taken:
    // the member can be read whole after.
    [[nodiscard]] ArchiveStatus readStart(const ZipMember& member, std::uint8_t* destination, std::size_t count);

    // After readRefused: the system's reason, an errno value.
    int readError() const { return refusal; }

    // The archive's members as every format gives them (Archive.h), the
    // directory's entry of the last kept for reading it.
    [[nodiscard]] ArchiveStatus nextMember(ArchiveMember& member) override;
    [[nodiscard]] ArchiveStatus readMember(std::vector<std::uint8_t>& bytes) override;
    [[nodiscard]] ArchiveStatus readMemberStart(std::uint8_t* destination, std::size_t count) override;
    std::string reason(ArchiveStatus status) const override;

private:
    ArchiveStatus advance(ZipMember& member);
    ArchiveStatus findReadableData(const ZipMember& member, std::uint64_t& dataStart);
    ArchiveStatus readEntry(std::uint64_t& position, ZipMember& member);
    ArchiveStatus directoryBytes(std::uint64_t position, std::size_t need, const std::uint8_t*& bytes);
    ArchiveStatus findData(const ZipMember& member, std::uint64_t& dataStart);
    ArchiveStatus checkDataDescriptor(const ZipMember& member, std::uint64_t position, bool zip64Sizes);
    bool claimSpan(std::uint64_t start, std::uint64_t end);
    ArchiveStatus inflateData(const ZipMember& member, std::uint64_t dataStart, std::vector<std::uint8_t>& bytes);

    ByteSource* source = nullptr;
    std::string endComment;
    // Where the central directory starts, in the source: every member's data
    // lies before it.
    std::uint64_t directoryStart = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t entryCount = 0;
    // The bytes before the archive (a self-extracting program's), which
    // every offset the archive gives is moved by.
    std::uint64_t shift = 0;
    // The entry that next() reads, by its number and where it starts.
    std::uint64_t nextEntry = 0;
    std::uint64_t nextPosition = 0;
    // The directory, read through a window that holds the largest header.
    std::vector<std::uint8_t> window;
    std::uint64_t windowStart = 0;
    std::size_t windowFilled = 0;
    // Compressed bytes on their way to the inflater, and a local header's name and
    // extra field: reused from member to member.
    std::vector<std::uint8_t> buffer;
    // The archive's bytes that members read took, from their local headers
    // to their data's end: start to end, spans that touch joined.
    std::map<std::uint64_t, std::uint64_t> spans;
    // The system's reason for the last read it refused.
    int refusal = 0;
    // The entry nextMember gave last.
    ZipMember current;
};

// Whether the source starts as a ZIP archive does: with a member's local
// header, or the end record of an archive without members.
bool startsAsZip(ByteSource& source);
// Whether the source ends as a ZIP archive does, whatever stands before it
// (a self-extracting program): with an end record whose comment ends it.
bool endsAsZip(ByteSource& source);

// The reason for a status of a ZIP archive: its method named for
// unsupportedMethod, the system's reason (an errno value) for readRefused.
std::string zipStatusText(ArchiveStatus status, std::uint16_t method = 0, int error = 0);
