#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d88/ByteSource.h"
#include "archive/LzhDecoder.h"
#include "archive/LzhMember.h"
#include "archive/LzhStatus.h"

// Read-only access to an LZH archive: its members one after another, each a
// header (level 0, 1 or 2, with the extended headers of levels 1 and 2) and
// its data, to the end marker (a header size of 0) or the file's end. The
// headers are read as the walk goes, so memory does not grow with the
// number of members. It never prints and never throws; every outcome is an
// LzhStatus.
class LzhArchive {
public:
    // Members that claim more than this are not read.
    static constexpr std::uint64_t largestMember = std::uint64_t{2} << 30;

    // Starts at the first header of the archive, whose source stays the
    // caller's and must outlive every read.
    void open(ByteSource& archive);
    // Reads the next member's header into member: ok, end after the last,
    // or the reason the header cannot be read, after which no member
    // follows.
    [[nodiscard]] LzhStatus next(LzhMember& member);

    // Reads a member that next gave whole into bytes, replacing what they
    // held (their capacity is kept for the next member): its data copied or
    // decoded, its size and CRC-16 checked against its header. On a failure
    // bytes are left empty.
    [[nodiscard]] LzhStatus read(const LzhMember& member, std::vector<std::uint8_t>& bytes);

    // After readRefused: the system's reason, an errno value.
    int readError() const { return refusal; }

private:
    ByteSource* source = nullptr;
    std::uint64_t position = 0;
    bool ended = false;
    // A header with its extended headers, reused from member to member.
    std::vector<std::uint8_t> header;
    LzhDecoder decoder;
    // The system's reason for the last read it refused.
    int refusal = 0;
};

// Whether the source starts with an LZH header that checks: a method
// "-lh?-" or "-lz?-" at offset 2, and a level 0 or 1 header's checksum or a
// level 2 header's CRC-16 that holds.
bool startsAsLzh(ByteSource& source);

// CRC-16 (polynomial 0xA001, reflected, starting at 0), the CRC of LZH
// members and headers.
std::uint16_t lzhCrc16(std::uint16_t crc, const std::uint8_t* bytes, std::size_t count);
