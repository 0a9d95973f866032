#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveStatus.h"
#include "d88/ByteSource.h"

// A member as every format gives it: what a walk needs to name it, to tell
// whether it may be an image and to read it.
struct ArchiveMember {
    // The name's bytes as the archive holds them (an LZH name with its
    // folder part joined by '/'). Never a path on this machine.
    std::string rawName;
    // The name is flagged UTF-8 (a ZIP name's bit 11).
    bool utf8Flag = false;
    // A UTF-8 name the archive gives beside it (a ZIP's Unicode Path field).
    std::optional<std::string> unicodePath;
    // Its bytes, as its directory or header gives their number.
    std::uint64_t size = 0;
    // A folder, which holds no bytes of its own.
    bool folder = false;

    // The name its ending is read from: the UTF-8 one where there is one.
    const std::string& name() const { return unicodePath ? *unicodePath : rawName; }
};

// An archive of any format, read one member at a time from a byte source,
// so that memory does not grow with the number of members. Each format's
// reader is one of these (ArchiveFormats.h has their table); none prints or
// throws, and every outcome is an ArchiveStatus.
class Archive {
public:
    Archive() = default;
    virtual ~Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Starts on the archive in source, which stays the caller's and must
    // outlive every read: ok, or why it cannot be read, and then no member
    // follows.
    [[nodiscard]] virtual ArchiveStatus open(ByteSource& source) = 0;
    // The next member into member: ok, end after the last, or why the
    // archive reads no further.
    [[nodiscard]] virtual ArchiveStatus nextMember(ArchiveMember& member) = 0;
    // From the first member again.
    virtual void rewind() = 0;
    // The member nextMember gave last, whole into bytes, replacing what they
    // held (their room is kept where it holds the member: MemberRoom.h),
    // checked against its CRC; on a failure bytes are left empty.
    [[nodiscard]] virtual ArchiveStatus readMember(std::vector<std::uint8_t>& bytes) = 0;
    // Its first count bytes, to tell what it holds, not checked against a
    // CRC of the whole: anything but ok when it has fewer or they cannot be
    // read.
    [[nodiscard]] virtual ArchiveStatus readMemberStart(std::uint8_t* destination, std::size_t count) = 0;
    // The reason for a status it gave last, with what that reason names:
    // the member's method, the header's level, the system's reason.
    virtual std::string reason(ArchiveStatus status) const = 0;
};
