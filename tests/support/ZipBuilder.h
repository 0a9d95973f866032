#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"

// Builds ZIP archives in memory, field by field, so that every test states
// the archive it reads. Members are laid out in order, then the central
// directory, then the end record; every field that matters can be
// overridden to plant a fault.

// One member. Left empty, each field holds what a writer would put there.
struct ZipEntryPlan {
    std::string name;
    Bytes data;                  // the member's content
    std::uint16_t method = 0;    // 0 stored; 8 deflated by the builder; any other: data written as they are
    std::uint16_t flags = 0;     // general-purpose flags, in both headers
    std::optional<Bytes> payload;  // the member's data as written, in place of data stored or deflated

    // The central directory's fields.
    std::optional<std::uint32_t> crc;
    std::optional<std::uint64_t> compressedSize;
    std::optional<std::uint64_t> uncompressedSize;
    std::optional<std::uint64_t> localHeaderOffset;
    Bytes centralExtra;  // extra fields of the central header only
    std::string comment;  // the member's comment, in the central header

    // The local header's fields.
    std::optional<std::string> localName;
    std::optional<std::uint16_t> localMethod;
    std::optional<std::uint16_t> localFlags;
    std::optional<std::uint32_t> localCrc;
    std::optional<std::uint64_t> localUncompressedSize;
    Bytes localExtra;  // extra fields of the local header only, after its ZIP64 field

    // Sizes and offset given as 0xFFFFFFFF in the headers and in ZIP64 extra
    // fields (both headers) instead.
    bool zip64 = false;
    // Bit 3: the local header's CRC and sizes are zero and a data descriptor
    // with its signature follows the data (sizes of 8 bytes with zip64).
    bool dataDescriptor = false;
    std::optional<Bytes> descriptor;  // the descriptor's bytes as written
};

ZipEntryPlan storedMember(const std::string& name, const Bytes& data);
ZipEntryPlan deflatedMember(const std::string& name, const Bytes& data);

class ZipBuilder {
public:
    ZipBuilder& member(const ZipEntryPlan& plan);
    ZipBuilder& comment(const std::string& text);
    // A ZIP64 end record and its locator, the end record's counts, size and
    // offset maxed out.
    ZipBuilder& zip64EndRecord();
    // Overrides of the end record's fields (the ZIP64 one's with zip64EndRecord).
    ZipBuilder& entryCount(std::uint64_t count);
    ZipBuilder& directoryOffset(std::uint64_t offset);
    ZipBuilder& directorySize(std::uint64_t size);
    ZipBuilder& disk(std::uint16_t number);
    // Bytes after the end record, outside its comment.
    ZipBuilder& trailing(const Bytes& bytes);
    // Bytes before the archive, as a self-extracting program puts them: no
    // offset counts them.
    ZipBuilder& prefix(const Bytes& bytes);
    // The last member's directory entry written this many times more, each
    // pointing at its one local header; the counts take them in.
    ZipBuilder& repeatLastEntry(std::uint64_t times);
    // The bytes built are a piece of an archive written in pieces, the
    // offset bytes of the pieces before them ahead: every offset counts
    // those.
    ZipBuilder& startsAt(std::uint64_t offset);

    Bytes build() const;

private:
    std::vector<ZipEntryPlan> plans;
    std::string endComment;
    bool zip64End = false;
    std::optional<std::uint64_t> countOverride;
    std::optional<std::uint64_t> offsetOverride;
    std::optional<std::uint64_t> sizeOverride;
    std::uint16_t diskNumber = 0;
    Bytes tail;
    Bytes head;
    std::uint64_t repeats = 0;
    std::uint64_t start = 0;
};

// zlib's CRC-32 and raw deflate (no zlib header), as the archive uses them.
std::uint32_t crcOf(const Bytes& bytes);
Bytes deflateRaw(const Bytes& bytes);

// The raw deflate stream of mebibytes MiB of zeros, one flushed block of a
// MiB repeated, so that gigabytes cost a few megabytes and milliseconds to
// make; and their CRC-32.
Bytes deflatedZeros(std::uint64_t mebibytes);
std::uint32_t crcOfZeros(std::uint64_t mebibytes);

// An extra field: id, size, data.
Bytes extraField(std::uint16_t id, const Bytes& data);
// An Info-ZIP Unicode Path field (0x7075), version 1, with the CRC-32 of the
// name field it stands for.
Bytes unicodePathField(std::uint32_t nameCrc, const std::string& utf8Name);
