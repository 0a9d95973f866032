#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "info/facts/Sha1.h"

// A file that a list of known dumps names: a MAME software list's disk (a
// part of a software), or a Logiqx or ClrMamePro DAT's file of a game, with
// the size and hashes the list gives. A list may leave out any of them.
struct DatEntry {
    // The software's or game's name, description and the name it is a
    // clone of.
    std::string name;
    std::string description;
    std::string cloneOf;
    // A software list's part (flop1) and the disk it says that part is
    // (its part_id feature: Disk A); empty in the other formats.
    std::string part;
    std::string partId;
    // The file's own name in the list.
    std::string file;
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc32;
    std::optional<Sha1::Digest> sha1;
    // MD5 is kept as the list gives it; nothing here computes one.
    std::optional<std::array<std::uint8_t, 16>> md5;
};

// The formats a list is read from.
enum class DatFormat { softwareList, logiqx, clrMamePro };

// One list of known dumps, read from one file: its name (a software list's
// name, or a DAT header's) and its entries in file order, indexed by SHA-1
// and by size and CRC-32 so that an image is looked up at once in a list
// of thousands.
class DatList {
public:
    DatList() = default;
    DatList(std::string name, DatFormat format, std::vector<DatEntry> entries);

    const std::string& name() const { return listName; }
    DatFormat format() const { return listFormat; }
    const std::vector<DatEntry>& entries() const { return all; }

    // The entries that give this SHA-1, or this size and CRC-32, in file
    // order.
    std::vector<const DatEntry*> withSha1(const Sha1::Digest& sha1) const;
    std::vector<const DatEntry*> withCrc32(std::uint64_t size, std::uint32_t crc32) const;

private:
    struct Sha1Key {
        Sha1::Digest sha1;
        std::size_t entry;
    };
    struct CrcKey {
        std::uint64_t size;
        std::uint32_t crc32;
        std::size_t entry;
    };
    std::string listName;
    DatFormat listFormat = DatFormat::logiqx;
    std::vector<DatEntry> all;
    // Sorted by key, then by entry: made once, when the list is read.
    std::vector<Sha1Key> bySha1;
    std::vector<CrcKey> byCrc32;
};
