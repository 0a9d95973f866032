#include "tests/support/ManyMembers.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/LzhBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

// The headers of a member that ZipBuilder lays out: the local header's
// fixed part, and the end record after the directory.
constexpr std::size_t localHeaderSize = 30;
constexpr std::size_t endRecordSize = 22;

class ArchiveFile {
public:
    explicit ArchiveFile(const std::filesystem::path& path) : out(path, std::ios::binary | std::ios::trunc)
    {
        if (!out) {
            throw std::runtime_error("cannot create " + path.string());
        }
    }

    void write(const Bytes& bytes, std::size_t from, std::size_t to)
    {
        out.write(reinterpret_cast<const char*>(bytes.data() + from), static_cast<std::streamsize>(to - from));
        if (!out) {
            throw std::runtime_error("an archive could not be written");
        }
    }
    void write(const Bytes& bytes) { write(bytes, 0, bytes.size()); }

    void close()
    {
        out.close();
        if (!out) {
            throw std::runtime_error("an archive could not be written");
        }
    }

private:
    std::ofstream out;
};

}  // namespace

std::string zerosMemberName(std::size_t index)
{
    std::string digits = std::to_string(index);
    digits.insert(0, digits.size() < 6 ? 6 - digits.size() : 0, '0');
    return "member-" + digits + ".d88";
}

void writeZipOfZeros(const std::filesystem::path& path, std::size_t count, std::size_t memberSize)
{
    const Bytes zeros(memberSize, 0);
    ZipEntryPlan plan = deflatedMember("", {});
    plan.payload = deflateRaw(zeros);
    plan.crc = crcOf(zeros);
    plan.uncompressedSize = memberSize;
    ArchiveFile file(path);
    Bytes directory;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        plan.name = zerosMemberName(i);
        // A one-member archive where this member stands: its local header
        // and data, then its directory entry, then the end record.
        const Bytes piece = ZipBuilder().startsAt(offset).member(plan).build();
        const std::size_t local = localHeaderSize + plan.name.size() + plan.payload->size();
        file.write(piece, 0, local);
        directory.insert(directory.end(), piece.begin() + static_cast<std::ptrdiff_t>(local),
                         piece.end() - static_cast<std::ptrdiff_t>(endRecordSize));
        offset += local;
    }
    file.write(directory);
    // More entries than the end record counts: a ZIP64 end record.
    file.write(ZipBuilder()
                   .startsAt(offset + directory.size())
                   .zip64EndRecord()
                   .entryCount(count)
                   .directoryOffset(offset)
                   .directorySize(directory.size())
                   .build());
    file.close();
}

void writeLzhOfZeros(const std::filesystem::path& path, std::size_t count, std::size_t memberSize)
{
    const Bytes zeros(memberSize, 0);
    // One -lh5- block whose trees each hold one code of no bits: the
    // literal 0 as often as the member is long.
    BitWriter bits;
    bits.put(static_cast<std::uint32_t>(memberSize), 16).put(0, 5).put(0, 5).put(0, 9).put(0, 9).put(0, 4).put(0, 4);
    LzhEntryPlan plan = lzhMember("", {});
    plan.method = "-lh5-";
    plan.payload = bits.bytes();
    plan.crc = lzhCrcOf(zeros);
    plan.originalSize = static_cast<std::uint32_t>(memberSize);
    ArchiveFile file(path);
    for (std::size_t i = 0; i < count; ++i) {
        plan.name = zerosMemberName(i);
        file.write(LzhBuilder().member(plan).noEndMarker().build());
    }
    file.write(Bytes{0});
    file.close();
}
