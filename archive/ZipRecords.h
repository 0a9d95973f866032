#pragma once

#include <cstddef>
#include <cstdint>

#include "d88/ByteOrder.h"

// The records of a ZIP archive, each with its fields at named offsets and
// one decode that every reader of the record uses. All values are
// little-endian.

// End of central directory record, 22 bytes and a comment:
//
//   offset  size  field
//   0       4     signature 50 4B 05 06
//   4       2     number of this disk
//   6       2     disk where the directory starts
//   8       2     entries on this disk
//   10      2     entries
//   12      4     directory size
//   16      4     directory offset
//   20      2     comment length, the comment after it
struct EndRecord {
    static constexpr std::uint32_t signature = 0x06054B50;
    static constexpr std::size_t size = 22;
    static constexpr int diskAt = 4;
    static constexpr int directoryDiskAt = 6;
    static constexpr int entriesHereAt = 8;
    static constexpr int entriesAt = 10;
    static constexpr int directorySizeAt = 12;
    static constexpr int directoryOffsetAt = 16;
    static constexpr int commentLengthAt = 20;

    std::uint16_t disk = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t entriesHere = 0;
    std::uint16_t entries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t commentLength = 0;

    static bool hasSignature(const std::uint8_t* raw) { return readLe32(raw) == signature; }
    static EndRecord decode(const std::uint8_t* raw)
    {
        EndRecord record;
        record.disk = readLe16(raw + diskAt);
        record.directoryDisk = readLe16(raw + directoryDiskAt);
        record.entriesHere = readLe16(raw + entriesHereAt);
        record.entries = readLe16(raw + entriesAt);
        record.directorySize = readLe32(raw + directorySizeAt);
        record.directoryOffset = readLe32(raw + directoryOffsetAt);
        record.commentLength = readLe16(raw + commentLengthAt);
        return record;
    }
};

// ZIP64 end of central directory locator, 20 bytes just before the end
// record:
//
//   offset  size  field
//   0       4     signature 50 4B 06 07
//   4       4     disk of the ZIP64 end record
//   8       8     its offset
//   16      4     number of disks
struct Zip64Locator {
    static constexpr std::uint32_t signature = 0x07064B50;
    static constexpr std::size_t size = 20;
    static constexpr int recordDiskAt = 4;
    static constexpr int recordOffsetAt = 8;
    static constexpr int diskCountAt = 16;

    std::uint32_t recordDisk = 0;
    std::uint64_t recordOffset = 0;
    std::uint32_t diskCount = 0;

    static bool hasSignature(const std::uint8_t* raw) { return readLe32(raw) == signature; }
    static Zip64Locator decode(const std::uint8_t* raw)
    {
        Zip64Locator locator;
        locator.recordDisk = readLe32(raw + recordDiskAt);
        locator.recordOffset = readLe64(raw + recordOffsetAt);
        locator.diskCount = readLe32(raw + diskCountAt);
        return locator;
    }
};

// ZIP64 end of central directory record, 56 bytes and more:
//
//   offset  size  field
//   0       4     signature 50 4B 06 06
//   4       8     size of the record after this field
//   12      4     versions made by and needed
//   16      4     number of this disk
//   20      4     disk where the directory starts
//   24      8     entries on this disk
//   32      8     entries
//   40      8     directory size
//   48      8     directory offset
struct Zip64EndRecord {
    static constexpr std::uint32_t signature = 0x06064B50;
    static constexpr std::size_t size = 56;
    // The bytes that its size field does not count: the signature and itself.
    static constexpr std::size_t uncounted = 12;
    static constexpr int restSizeAt = 4;
    static constexpr int diskAt = 16;
    static constexpr int directoryDiskAt = 20;
    static constexpr int entriesHereAt = 24;
    static constexpr int entriesAt = 32;
    static constexpr int directorySizeAt = 40;
    static constexpr int directoryOffsetAt = 48;

    std::uint64_t restSize = 0;
    std::uint32_t disk = 0;
    std::uint32_t directoryDisk = 0;
    std::uint64_t entriesHere = 0;
    std::uint64_t entries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;

    static bool hasSignature(const std::uint8_t* raw) { return readLe32(raw) == signature; }
    static Zip64EndRecord decode(const std::uint8_t* raw)
    {
        Zip64EndRecord record;
        record.restSize = readLe64(raw + restSizeAt);
        record.disk = readLe32(raw + diskAt);
        record.directoryDisk = readLe32(raw + directoryDiskAt);
        record.entriesHere = readLe64(raw + entriesHereAt);
        record.entries = readLe64(raw + entriesAt);
        record.directorySize = readLe64(raw + directorySizeAt);
        record.directoryOffset = readLe64(raw + directoryOffsetAt);
        return record;
    }
};

// Central directory header, 46 bytes, then name, extra field and comment:
//
//   offset  size  field
//   0       4     signature 50 4B 01 02
//   4       2     version made by
//   6       2     version needed
//   8       2     general-purpose flags
//   10      2     method
//   12      4     time and date
//   16      4     CRC-32
//   20      4     compressed size
//   24      4     uncompressed size
//   28      2     name length
//   30      2     extra field length
//   32      2     comment length
//   34      2     disk where the member starts
//   36      6     internal and external attributes
//   42      4     local header offset
struct CentralHeader {
    static constexpr std::uint32_t signature = 0x02014B50;
    static constexpr std::size_t size = 46;
    static constexpr int flagsAt = 8;
    static constexpr int methodAt = 10;
    static constexpr int crc32At = 16;
    static constexpr int compressedSizeAt = 20;
    static constexpr int uncompressedSizeAt = 24;
    static constexpr int nameLengthAt = 28;
    static constexpr int extraLengthAt = 30;
    static constexpr int commentLengthAt = 32;
    static constexpr int diskAt = 34;
    static constexpr int localHeaderOffsetAt = 42;

    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;
    std::uint16_t disk = 0;
    std::uint32_t localHeaderOffset = 0;

    static bool hasSignature(const std::uint8_t* raw) { return readLe32(raw) == signature; }
    static CentralHeader decode(const std::uint8_t* raw)
    {
        CentralHeader header;
        header.flags = readLe16(raw + flagsAt);
        header.method = readLe16(raw + methodAt);
        header.crc32 = readLe32(raw + crc32At);
        header.compressedSize = readLe32(raw + compressedSizeAt);
        header.uncompressedSize = readLe32(raw + uncompressedSizeAt);
        header.nameLength = readLe16(raw + nameLengthAt);
        header.extraLength = readLe16(raw + extraLengthAt);
        header.commentLength = readLe16(raw + commentLengthAt);
        header.disk = readLe16(raw + diskAt);
        header.localHeaderOffset = readLe32(raw + localHeaderOffsetAt);
        return header;
    }
    // The header with its name, extra field and comment.
    std::size_t wholeSize() const { return size + nameLength + extraLength + commentLength; }
};

// Local file header, 30 bytes, then name and extra field, then the data:
//
//   offset  size  field
//   0       4     signature 50 4B 03 04
//   4       2     version needed
//   6       2     general-purpose flags
//   8       2     method
//   10      4     time and date
//   14      4     CRC-32
//   18      4     compressed size
//   22      4     uncompressed size
//   26      2     name length
//   28      2     extra field length
struct LocalHeader {
    static constexpr std::uint32_t signature = 0x04034B50;
    static constexpr std::size_t size = 30;
    static constexpr int flagsAt = 6;
    static constexpr int methodAt = 8;
    static constexpr int crc32At = 14;
    static constexpr int compressedSizeAt = 18;
    static constexpr int uncompressedSizeAt = 22;
    static constexpr int nameLengthAt = 26;
    static constexpr int extraLengthAt = 28;

    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;

    static bool hasSignature(const std::uint8_t* raw) { return readLe32(raw) == signature; }
    static LocalHeader decode(const std::uint8_t* raw)
    {
        LocalHeader header;
        header.flags = readLe16(raw + flagsAt);
        header.method = readLe16(raw + methodAt);
        header.crc32 = readLe32(raw + crc32At);
        header.compressedSize = readLe32(raw + compressedSizeAt);
        header.uncompressedSize = readLe32(raw + uncompressedSizeAt);
        header.nameLength = readLe16(raw + nameLengthAt);
        header.extraLength = readLe16(raw + extraLengthAt);
        return header;
    }
};

// Data descriptor after a member's data: an optional signature, then the
// CRC-32 and the compressed and uncompressed sizes, of 4 bytes each, or of
// 8 where the local header has a ZIP64 field.
struct DataDescriptor {
    static constexpr std::uint32_t signature = 0x08074B50;
    static constexpr std::size_t signatureSize = 4;
    static constexpr std::size_t largest = signatureSize + 4 + 8 + 8;
    // After the signature, where there is one.
    static constexpr int crc32At = 0;
    static constexpr int compressedSizeAt = 4;
    static constexpr int narrowUncompressedSizeAt = 8;
    static constexpr int wideUncompressedSizeAt = 12;
    static constexpr std::size_t narrowSize = 12;
    static constexpr std::size_t wideSize = 20;

    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;

    // The fields from raw on, their sizes wide (8 bytes) or not (4).
    static DataDescriptor decode(const std::uint8_t* raw, bool wide)
    {
        DataDescriptor descriptor;
        descriptor.crc32 = readLe32(raw + crc32At);
        descriptor.compressedSize = wide ? readLe64(raw + compressedSizeAt) : readLe32(raw + compressedSizeAt);
        descriptor.uncompressedSize =
            wide ? readLe64(raw + wideUncompressedSizeAt) : readLe32(raw + narrowUncompressedSizeAt);
        return descriptor;
    }
};

// An extra field of a header: 0 id (2 bytes), 2 data size (2), 4 data.
struct ExtraField {
    static constexpr std::size_t headerSize = 4;
    static constexpr int idAt = 0;
    static constexpr int dataSizeAt = 2;
};

// The ZIP64 extra field's data (0x0001): of the header's fields that are
// maxed out, in this order, those there are: 8 bytes uncompressed size, 8
// compressed size, 8 local header offset, 4 disk. A local header's holds
// both sizes once either is maxed out.
struct Zip64Field {
    static constexpr std::uint16_t id = 0x0001;
    static constexpr int uncompressedSizeAt = 0;
    static constexpr int compressedSizeAt = 8;
    static constexpr std::size_t bothSizes = 16;
};

// The Info-ZIP Unicode Path extra field's data (0x7075): 0 version (1,
// which is 1), 1 CRC-32 of the header's name field (4), 5 the UTF-8 name.
struct UnicodePathField {
    static constexpr std::uint16_t id = 0x7075;
    static constexpr std::uint8_t version = 1;
    static constexpr int versionAt = 0;
    static constexpr int nameCrcAt = 1;
    static constexpr std::size_t nameAt = 5;
};
