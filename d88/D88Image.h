#pragma once

#include <cstdint>

#include "d88/ByteSource.h"
#include "d88/DiskHeader.h"
#include "d88/FileSource.h"
#include "d88/ReadOutcome.h"
#include "d88/SectorHeader.h"

// The headers of the sectors a run read whole, in run order: the first
// capacity of them are stored, and count says how many there were.
struct RunHeaders {
    SectorHeader* headers = nullptr;
    std::int32_t capacity = 0;
    std::int32_t count = 0;
};

// Read-only access to a D88 image: the directory of its disks, one current
// disk, and reads of that disk's sectors by sector identification.
// It never prints and never throws; every outcome is in the result.
class D88Image {
public:
    static constexpr int maxDisks = 64;
    static constexpr int trackCount = DiskHeader::trackCount;
    // The track reads' window: it holds any standard track (a 2HD track of
    // 8 x 1,040 bytes does not fit 8 KiB) and a Disk A's tracks 29 to 32.
    static constexpr std::int32_t windowSize = 16 * 1024;
    // A disk's first fill, and the directory's first read (which serves as
    // the first disk's), is one file-system block: a boot sector costs no more.
    static constexpr std::int32_t blockSize = 4096;
    // The headers of the track last walked are kept decoded, so that a run's
    // chunks, each searched from its track's first header, decode no header
    // twice: as this many runs of equal headers that follow one another.
    static constexpr std::int32_t rememberedRuns = 1024;

    D88Image() noexcept;
    ~D88Image();
    D88Image(const D88Image&) = delete;
    D88Image& operator=(const D88Image&) = delete;

    // Opens an image and builds its directory; a null path closes the image.
    // A pipe or FIFO is read whole into memory first. False when the file
    // cannot be opened or held, or when the system refuses a read of the
    // directory: then readError() says why, and the directory keeps the
    // disks before the refused read.
    [[nodiscard]] bool open(const char* path);
    // Reads the image from bytes the caller owns and keeps for as long as
    // the image is open (open again, or close it, before they go).
    [[nodiscard]] bool open(ByteSource& bytes);
    // The system's reason (an errno value) for the read it refused in the
    // last open, read or listing, whose result then ends there; 0 when it
    // refused none.
    int readError() const { return refusal; }
    std::int32_t diskCount() const { return numDisks; }
    bool selectDisk(std::int32_t index);
    const char* diskName() const { return name; }
    std::int32_t mediaType() const { return media; }

    void setSectorRange(std::int32_t first, std::int32_t last);
    [[nodiscard]] std::int32_t readSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                          std::int32_t n, std::uint8_t* destination, std::int32_t maximum);
    [[nodiscard]] std::int32_t readRun(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                       std::int32_t n, std::uint8_t* destination, std::int32_t length);
    // readSector and readRun with where and why they stopped: the count is
    // their result, and nothing else about the read differs.
    ReadOutcome readSectorOutcome(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                                  std::int32_t n, std::uint8_t* destination, std::int32_t maximum);
    ReadOutcome readRunOutcome(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                               std::int32_t n, std::uint8_t* destination, std::int32_t length);
    // The same run, which also gives the header of each sector it read whole
    // (the marks a dumping tool left on the sectors it copied).
    ReadOutcome readRunOutcome(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                               std::int32_t n, std::uint8_t* destination, std::int32_t length,
                               RunHeaders& copied);
    [[nodiscard]] std::int32_t listSectorIds(std::int32_t track, std::uint8_t* destination, std::int32_t capacity);
    // The headers of a track in track order, walked as listSectorIds walks
    // them: at most capacity entries, the result their number.
    [[nodiscard]] std::int32_t listSectorHeaders(std::int32_t track, SectorHeader* destination,
                                                 std::int32_t capacity);
    // The data of the header at index in the track's headers, as
    // listSectorHeaders lists them (a search finds only the first of equal
    // headers; this reaches each): up to maximum of its dataSize bytes,
    // those the image holds, with its header in header. sectorMissing when
    // the listing has no header there; then header is left as it was.
    ReadOutcome readListedSector(std::int32_t track, std::int32_t index, SectorHeader& header,
                                 std::uint8_t* destination, std::int32_t maximum);

    // Read-only views of the directory and the current disk.
    bool isOpen() const { return source != nullptr; }
    // The size of the open image's bytes, as its source tells it.
    std::int64_t imageSize() const { return source != nullptr ? source->size() : 0; }
    // Up to count of the open image's bytes from position on, read straight
    // from its source, past the track window.
    [[nodiscard]] SourceRead readImageBytes(std::int64_t position, std::uint8_t* destination, std::int32_t count);
    // Whether open found a regular file at its path.
    bool isRegularFile() const { return source == &file && file.isRegularFile(); }
    std::int32_t diskOffsetAt(std::int32_t index) const;
    std::int32_t currentDiskOffset() const { return diskOffset; }
    std::int32_t currentDiskSize() const { return diskSize; }
    // The current disk's header as open read it, DiskHeader::size bytes; null
    // when no disk is selected.
    const std::uint8_t* currentDiskHeader() const { return selected >= 0 ? diskHeaders[selected] : nullptr; }
    std::int32_t trackOffsetAt(std::int32_t track) const
    {
        return track >= 0 && track < trackCount ? trackOffsets[track] : 0;
    }
    // Where, in the current disk, the track that starts at offset ends: at
    // the next higher track offset, or at the disk's end.
    std::uint32_t trackEndOffset(std::uint32_t offset) const;
    std::int32_t sectorRangeFirst() const { return firstSector; }
    std::int32_t sectorRangeLast() const { return lastSector; }

private:
    // A track is known by its offset in the current disk.
    bool enterTrack(std::int32_t track, std::uint32_t& offset, ReadOutcome& outcome) const;
    ReadOutcome findSector(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n,
                           std::uint8_t* destination, std::int32_t maximum, SectorHeader& header);
    ReadOutcome searchTrack(std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n,
                            std::uint8_t* destination, std::int32_t maximum, SectorHeader& header);
    std::int64_t trackStart(std::uint32_t offset) const;
    std::int64_t trackEnd(std::uint32_t offset) const;
    SourceRead readSource(std::int64_t position, std::uint8_t* destination, std::int32_t count);
    std::int32_t readTrackBytes(std::uint32_t offset, std::int64_t position, std::uint8_t* destination,
                                std::int32_t count);
    template <bool passOverEqual, typename Visit>
    void walkHeaders(std::uint32_t offset, Visit visit, std::int32_t fromRun);
    bool rememberHeader(const SectorHeader& header, std::int64_t at);
    bool headerInWindow(std::int64_t at, SectorHeader& header) const;
    void extendRun(const SectorHeader& header, std::int64_t next);
    template <typename Visit>
    void walkTrack(std::int32_t track, Visit visit);
    bool buildDirectory();
    void forgetTrackBytes(bool keepWindow = false);
    void close();

    // The image file, when open names a path; source is where every read
    // goes, that file or the caller's bytes.
    FileSource file;
    ByteSource* source = nullptr;
    std::int32_t numDisks = 0;
    std::int32_t firstSector = 1;
    std::int32_t lastSector = 16;
    std::int32_t diskOffsets[maxDisks] = {};
    // Each disk's header as the directory walk read it, once per open.
    std::uint8_t diskHeaders[maxDisks][DiskHeader::size] = {};
    std::int32_t diskSize = 0;
    std::int32_t diskOffset = 0;
    std::int32_t selected = -1;
    std::int32_t trackOffsets[trackCount] = {};
    std::int32_t media = -1;
    char name[DiskHeader::nameLength + 1] = {};
    // The image's bytes from windowStart on; only the first windowFilled
    // came from the file.
    std::uint8_t window[windowSize] = {};
    std::int64_t windowStart = 0;
    std::int32_t windowFilled = 0;
    // The current disk has had its first block, from a fill or the directory's.
    bool diskFilled = false;
    // The window holds the directory's first block, and no disk was selected since.
    bool directoryBlock = false;
    // The first headerCount headers of the track at headersOffset (0: none),
    // as runCount runs of equal headers: each run's header, its first
    // header's file position, and the track position after its last header.
    SectorHeader runHeaders[rememberedRuns] = {};
    std::int64_t runStarts[rememberedRuns] = {};
    std::int64_t runEnds[rememberedRuns] = {};
    std::int32_t runCount = 0;
    std::int64_t headerCount = 0;
    std::uint32_t headersOffset = 0;
    // The reason for the read the source refused in the current operation.
    int refusal = 0;
};
