#pragma once

#include <cstdint>

// What tells one folder from every other on the system, however it is
// reached (a link, a bind mount, a junction): on POSIX its device and
// inode, on Windows its volume's serial number and its file index.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const FolderId& other) const { return volume == other.volume && file == other.file; }
};
