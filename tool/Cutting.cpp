#include "Cutting.h"

#include <cstdio>
#include <cstring>

#include "Program.h"

const ExtractEntry musTable[musTableRows] = {
    {29, 11, 4608},  // MUS00
    {30, 13, 1792},  // MUS01
    {31, 4, 1536},   // MUS02
    {31, 10, 768},   // MUS03
    {31, 13, 2304},  // MUS04
    {0, 0, 0},
};

namespace {

std::FILE* outputFile = nullptr;

}  // namespace

bool cutFile(const char* fileName, std::int32_t track, std::int32_t c, std::int32_t h, std::int32_t r,
             std::int32_t n, std::int32_t skip, std::int32_t length)
{
    if (skip < 0 || length < 0 || static_cast<std::int64_t>(skip) + length > transferBufferSize) {
        return false;
    }
    const std::int32_t wanted = skip + length;
    const std::int32_t completed = image.readRun(track, c, h, r, n, transferBuffer, wanted);
    if (completed == 0) {
        return false;
    }
    // A run that ends early still gives a file of full length, padded with
    // zeros rather than whatever an earlier read left in the buffer.
    std::memset(transferBuffer + completed, 0, static_cast<std::size_t>(wanted - completed));

    std::printf("cutting ... %s\n", fileName);
    outputFile = std::fopen(fileName, "wb");
    if (outputFile == nullptr) {
        return false;
    }
    std::fwrite(transferBuffer + skip, 1, static_cast<std::size_t>(length), outputFile);
    std::fclose(outputFile);
    outputFile = nullptr;
    return true;
}

namespace {

CutRequest request(const char* fileName, const ExtractEntry& entry)
{
    CutRequest cut = {};
    std::snprintf(cut.fileName, sizeof cut.fileName, "%s", fileName);
    cut.track = entry.track;
    cut.c = entry.track / 2;
    cut.h = entry.track % 2;
    cut.r = entry.sector;
    cut.n = cutSizeCode;
    cut.skip = 0;
    cut.length = entry.length;
    return cut;
}

}  // namespace

std::int32_t listDiskACuts(CutRequest (&cuts)[maxDiskACuts])
{
    std::int32_t count = 0;
    cuts[count++] = request(driverFileName, driverEntry);
    for (int i = 0; i < musTableRows && musTable[i].sector != 0; ++i) {
        char fileName[16];
        std::snprintf(fileName, sizeof fileName, musNamePattern, i);
        cuts[count++] = request(fileName, musTable[i]);
    }
    return count;
}

void cutDiskA()
{
    CutRequest cuts[maxDiskACuts];
    const std::int32_t count = listDiskACuts(cuts);
    for (std::int32_t i = 0; i < count; ++i) {
        const CutRequest& cut = cuts[i];
        cutFile(cut.fileName, cut.track, cut.c, cut.h, cut.r, cut.n, cut.skip, cut.length);
    }
}
