#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/Archive.h"
#include "d88/ByteSource.h"
#include "archive/LzhDecoder.h"
#include "archive/LzhHeader.h"
#include "archive/LzhMember.h"
#include "archive/ArchiveStatus.h"

// Read-only access to an LZH archive: its members one after another, each a
// header (level 0, 1 or 2, with the extended headers of levels 1 and 2) and
// its data, to the end marker (a header size of 0) or the file's end. The
// headers are read as the walk goes, so memory does not grow with the
// number of members. It never prints and never throws; every outcome is an
// ArchiveStatus.
class LzhArchive final : public Archive {
public:
    // Members that claim more than this are not read.
    static constexpr std::uint64_t largestMember = std::uint64_t{2} << 30;
    // A program before the archive (a self-extracting one's) is at most
    // this long: its first header starts in these bytes.
    static constexpr std::size_t largestStub = std::size_t{64} * 1024;

    // Starts at the first header of the archive, whose source stays the
    // caller's and must outlive every read: at the start, or after a
    // program's stub where no method stands there. Ok, as a header that
    // does not read is said by next, unless the system refused the read.
    ArchiveStatus open(ByteSource& archive) override;
    // Back to the first header.
    void rewind() override;
    // Reads the next member's header into member: ok, end after the last,
    // or the reason the header cannot be read, after which no member
    // follows.
    [[nodiscard]] ArchiveStatus next(LzhMember& member);

    // Reads a member that next gave whole into bytes, replacing what they
    // held (their room is kept where it holds the member: MemberRoom.h): its
    // data copied or decoded, its size and CRC-16 checked against its
    // header. On a failure bytes are left empty.
    [[nodiscard]] ArchiveStatus read(const LzhMember& member, std::vector<std::uint8_t>& bytes);
    // Reads the first count bytes of a member into destination, to tell
    // what it holds: copied or decoded as far as they go, not checked
    // against the CRC-16, which is of the whole. Anything but ok when the
    // member has fewer bytes or cannot be read.
    [[nodiscard]] ArchiveStatus readStart(const LzhMember& member, std::uint8_t* destination, std::size_t count);

    // After readRefused: the system's reason, an errno value.
    int readError() const { return refusal; }

    // The archive's members as every format gives them (Archive.h), the
    // header of the last kept for reading it.
    [[nodiscard]] ArchiveStatus nextMember(ArchiveMember& member) override;
    [[nodiscard]] ArchiveStatus readMember(std::vector<std::uint8_t>& bytes) override;
    [[nodiscard]] ArchiveStatus readMemberStart(std::uint8_t* destination, std::size_t count) override;
    std::string reason(ArchiveStatus status) const override;

private:
    friend bool startsAsLzh(ByteSource& source);
    friend bool lzhAfterStub(ByteSource& source);
    // Whether a header that checks starts at at.
    bool headerChecksAt(std::uint64_t at);
    std::optional<std::uint64_t> firstHeaderAfterStub();
    ArchiveStatus fetch(std::uint64_t at, std::size_t count, const std::uint8_t*& bytes, ArchiveStatus shortRead);
    ArchiveStatus readLevel1Extended(const LzhHeader& fields, const std::uint8_t* raw, std::uint64_t size,
                                     LzhExtended& taken, std::uint64_t& headerSize, bool& crcHolds);
    ByteSource* source = nullptr;
    // Where the first header starts, and the next.
    std::uint64_t start = 0;
    std::uint64_t position = 0;
    bool ended = false;
    // The bytes of the file read last for a header, from aheadStart on:
    // the header and what follows it, kept from header to header.
    std::vector<std::uint8_t> ahead;
    std::uint64_t aheadStart = 0;
    std::size_t aheadFilled = 0;
    LzhDecoder decoder;
    // The system's reason for the last read it refused.
    int refusal = 0;
    // The header nextMember gave last, and the start of a member decoded.
    LzhMember current;
    std::vector<std::uint8_t> decodedStart;
};

// Whether the source starts with an LZH header that checks: a method
// "-lh?-" or "-lz?-" at offset 2, and a level 0 or 1 header's checksum or a
// level 2 header's CRC-16 that holds.
bool startsAsLzh(ByteSource& source);

// Whether an LZH archive stands after a program's stub: a header that
// checks in the first largestStub bytes, past the first.
bool lzhAfterStub(ByteSource& source);

// CRC-16 (polynomial 0xA001, reflected, starting at 0), the CRC of LZH
// members and headers.
std::uint16_t lzhCrc16(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count);

// The reason for a status of an LZH archive: the method ("-lh1-") for
// unsupportedMethod, the header's level for unsupportedLevel, the system's
// reason (an errno value) for readRefused.
std::string lzhStatusText(ArchiveStatus status, const std::string& method = std::string(), int level = 0,
                          int error = 0);
