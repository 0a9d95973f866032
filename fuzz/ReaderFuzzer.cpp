// The input bytes are a D88 image. Every operation of the reader is called on
// it, with track indexes, identifications, lengths and sector ranges taken
// from the same bytes, and every result is checked against what the reader
// promises: counts within their bounds, and nothing written by a search that
// finds nothing. Every destination is poisoned for AddressSanitizer right
// after its last byte, so that a write past its end is caught.

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "d88/D88Image.h"
#include "d88/SectorHeader.h"
#include "d88/SectorPosition.h"

namespace {

std::string imagePath;
constexpr std::uint8_t fillByte = 0xA5;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "reader fuzzer: %s\n", what);
        std::abort();
    }
}

void writeImage(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(imagePath.c_str(), "wb");
    require(file != nullptr, "cannot create the image file");
    require(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write the image file");
    require(std::fclose(file) == 0, "cannot close the image file");
}

// One arena for all destinations. window(size) gives its first size bytes,
// filled with fillByte, and poisons the redzone that follows them.
constexpr std::size_t arenaSize = 8192;
constexpr std::size_t redzoneSize = 256;
alignas(64) std::uint8_t arena[arenaSize + redzoneSize];
std::uint8_t filled[arenaSize];  // all fillByte, to compare against
std::size_t poisonedAt = 0;

std::uint8_t* window(std::int32_t size)
{
    const auto usable = static_cast<std::size_t>(size > 0 ? size : 0);
    require(usable <= arenaSize, "destination larger than the arena");
    ASAN_UNPOISON_MEMORY_REGION(arena + poisonedAt, redzoneSize);
    std::memset(arena, fillByte, usable);
    ASAN_POISON_MEMORY_REGION(arena + usable, redzoneSize);
    poisonedAt = usable;
    return arena;
}

// The same for listSectorHeaders, whose entries are whole headers.
constexpr std::int32_t headerSlots = 128;
SectorHeader headerArena[headerSlots + 4];

SectorHeader* headerWindow(std::int32_t count)
{
    ASAN_UNPOISON_MEMORY_REGION(headerArena, sizeof headerArena);
    ASAN_POISON_MEMORY_REGION(headerArena + count, sizeof(SectorHeader) * static_cast<std::size_t>(headerSlots + 4 - count));
    return headerArena;
}

// True when the window's bytes from begin to end still hold fillByte.
bool untouched(std::int32_t begin, std::int32_t end)
{
    return begin >= end || std::memcmp(arena + begin, filled, static_cast<std::size_t>(end - begin)) == 0;
}

struct SectorId {
    std::int32_t track;
    std::uint8_t c, h, r, n;
};

void readSectorChecked(D88Image& image, FuzzedDataProvider& params, const SectorId& id)
{
    const auto maximum = params.ConsumeIntegralInRange<std::int32_t>(0, 1024);
    std::uint8_t* destination = window(maximum);
    const std::int32_t got = image.readSector(id.track, id.c, id.h, id.r, id.n, destination, maximum);
    require(got >= 0 && got <= maximum, "readSector count outside 0 to maximum");
    require(got != 0 || untouched(0, maximum), "readSector wrote although it found nothing");
}

std::uint8_t replayed[arenaSize];
// The headers a run hands back: fewer than most runs read, so that the
// capacity's end is reached too.
constexpr std::int32_t copiedSlots = 12;

// What readRun promises, replayed on the image: its chunks are the sectors
// that readSector finds one after another, stepped by nextInRun, each read
// whole, and the run ends at the first that is not; the bytes are theirs.
void readRunChecked(D88Image& image, std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
                    std::int32_t n, std::int32_t length)
{
    // The run with the headers of the sectors it copied first, then as
    // readRun: the same count, one header a chunk read whole, each of the
    // sector the chunk's position names.
    SectorHeader* copiedHeaders = headerWindow(copiedSlots);
    RunHeaders copied;
    copied.headers = copiedHeaders;
    copied.capacity = copiedSlots;
    const ReadOutcome outcome = image.readRunOutcome(track, c, h, r, n, window(length), length, copied);
    std::uint8_t* destination = window(length);
    const std::int32_t got = image.readRun(track, c, h, r, n, destination, length);
    require(outcome.count == got, "readRunOutcome with headers and readRun disagree on the count");
    require(got >= 0 && got <= (length > 0 ? length : 0), "readRun count outside 0 to length");
    if (n < 0 || n > SectorHeader::maxSizeCode) {
        require(got == 0, "readRun read with a size code past the largest");
        return;
    }
    const std::int32_t chunk = SectorHeader::sizeOfCode(n);
    std::int32_t completed = 0;
    std::int32_t chunks = 0;
    SectorPosition at{track, c, h, r};
    while (completed < length) {
        const std::int32_t piece = std::min(chunk, length - completed);
        if (image.readSector(at.track, at.c, at.h, at.r, n, replayed + completed, piece) < piece) {
            break;
        }
        require(chunks >= copiedSlots || copiedHeaders[chunks].matches(at.c, at.h, at.r, n),
                "a run's copied header is not the sector of its chunk");
        ++chunks;
        completed += piece;
        at = nextInRun(at, image.sectorRangeFirst(), image.sectorRangeLast());
    }
    require(got == completed, "readRun and its chunks read one by one disagree on the count");
    require(copied.count == chunks, "a run's copied headers and its chunks disagree on the count");
    require(std::memcmp(destination, replayed, static_cast<std::size_t>(got)) == 0,
            "readRun and its chunks read one by one disagree on the bytes");
}

// Lists a track both ways, checks that the two listings agree, adds its
// sectors to found, and reads two of them back.
void listTrackChecked(D88Image& image, FuzzedDataProvider& params, std::int32_t track, std::vector<SectorId>& found)
{
    const auto capacity = params.ConsumeIntegralInRange<std::int32_t>(0, 4 * 64 + 3);
    std::uint8_t* ids = window(capacity);
    const std::int32_t stored = image.listSectorIds(track, ids, capacity);
    require(stored >= 0 && stored <= capacity && stored % 4 == 0, "listSectorIds count");
    require(untouched(stored, capacity), "listSectorIds wrote past its entries");
    // listSectorHeaders walks the same headers.
    const std::int32_t slots = capacity / 4;
    SectorHeader* headers = headerWindow(slots);
    const std::int32_t listed = image.listSectorHeaders(track, headers, slots);
    require(listed == stored / 4, "listSectorHeaders and listSectorIds disagree on the count");
    for (std::int32_t k = 0; k < listed; ++k) {
        const auto i = static_cast<std::size_t>(k) * 4;
        require(headers[k].matches(ids[i], ids[i + 1], ids[i + 2], ids[i + 3]),
                "listSectorHeaders and listSectorIds disagree on an entry");
    }
    const std::size_t before = found.size();
    for (std::int32_t at = 0; at < stored; at += 4) {
        const auto i = static_cast<std::size_t>(at);
        found.push_back({track, ids[i], ids[i + 1], ids[i + 2], ids[i + 3]});
    }
    if (found.size() > before) {
        for (int pick = 0; pick < 2; ++pick) {
            readSectorChecked(image, params, found[params.ConsumeIntegralInRange<std::size_t>(before, found.size() - 1)]);
        }
    }
}

void walkDisk(D88Image& image, FuzzedDataProvider& params)
{
    const auto first = params.ConsumeIntegralInRange<std::int32_t>(-1, 40);
    const auto last = params.ConsumeIntegralInRange<std::int32_t>(-1, 40);
    image.setSectorRange(first, last);
    require(image.sectorRangeFirst() == first && image.sectorRangeLast() == last, "setSectorRange");

    // The boot track, the tracks of the tool's cuts and eight tracks chosen by
    // the input (any index, the invalid ones included) are listed; of each
    // listing, two entries chosen by the input are read back. Listing every
    // track of every disk made an image of many disks cost milliseconds, and
    // the fuzzer can reach any track this way too.
    std::vector<SectorId> found;
    for (const std::int32_t track : {0, 28, 29, 30, 31}) {
        listTrackChecked(image, params, track, found);
    }
    for (int chosen = 0; chosen < 8; ++chosen) {
        listTrackChecked(image, params, params.ConsumeIntegralInRange<std::int32_t>(-1, D88Image::trackCount), found);
    }
    readSectorChecked(image, params, {0, 0, 0, 1, 1});

    // One of the tool's own runs, then runs from listed sectors or raw values.
    struct ToolRun {
        std::int32_t track, r, length;
    };
    constexpr ToolRun toolRuns[] = {{28, 7, 2560}, {29, 11, 4608}, {30, 13, 1792},
                                    {31, 4, 1536}, {31, 10, 768},  {31, 13, 2304}};
    const ToolRun& run = toolRuns[params.ConsumeIntegralInRange<std::size_t>(0, 5)];
    readRunChecked(image, run.track, run.track / 2, run.track % 2, run.r, 1, run.length);
    for (int i = 0; i < 3; ++i) {
        const auto length = params.ConsumeIntegralInRange<std::int32_t>(-1, 4096);
        const auto n = params.ConsumeIntegralInRange<std::int32_t>(-1, 25);
        if (!found.empty() && params.ConsumeBool()) {
            const SectorId& id = found[params.ConsumeIntegralInRange<std::size_t>(0, found.size() - 1)];
            readRunChecked(image, id.track, id.c, id.h, id.r, params.ConsumeBool() ? id.n : n, length);
        } else {
            readRunChecked(image, params.ConsumeIntegralInRange<std::int32_t>(-1, 164),
                           params.ConsumeIntegralInRange<std::int32_t>(-1, 256),
                           params.ConsumeIntegralInRange<std::int32_t>(-1, 256),
                           params.ConsumeIntegralInRange<std::int32_t>(-1, 256), n, length);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "d88-reader-fuzz-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    require(fd >= 0, "cannot create a temporary file");
    close(fd);
    imagePath = pattern;
    std::memset(filled, fillByte, sizeof filled);
    std::atexit([] { std::remove(imagePath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeImage(data, size);
    FuzzedDataProvider params(data, size);

    D88Image image;
    require(image.open(imagePath.c_str()), "open failed on a readable file");
    const std::int32_t count = image.diskCount();
    require(count >= 0 && count <= D88Image::maxDisks, "diskCount outside 0 to 64");
    require(count == 0 || image.diskOffsetAt(0) == 0, "the first disk is not at offset 0");
    for (std::int32_t disk = 0; disk < count; ++disk) {
        require(image.selectDisk(disk), "selectDisk failed on a listed disk");
        require(std::strlen(image.diskName()) <= 16, "diskName longer than 16 bytes");
        require(image.mediaType() >= 0 && image.mediaType() <= 255, "mediaType outside 0 to 255");
        walkDisk(image, params);
    }
    require(!image.selectDisk(count), "selectDisk accepted an index past the directory");
    std::uint8_t byte = fillByte;
    require(image.readSector(0, 0, 0, 1, 1, &byte, 1) == 0 && byte == fillByte, "read with no disk selected");
    require(image.open(nullptr) && image.diskCount() == 0, "close");
    return 0;
}
