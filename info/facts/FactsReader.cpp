#include "info/facts/FactsReader.h"

#include <utility>

#include "d88/D88Image.h"
#include "rules/CutTable.h"

FactsReader::FactsReader()
    : reader(std::make_unique<D88Image>()), buffer(transferBufferSize), copiedHeaders(maxRunSectors)
{
}

// Defined here because unique_ptr needs the complete D88Image to delete it.
FactsReader::~FactsReader() = default;

ImageFacts FactsReader::read(ByteSource& bytes, ImagePlace place, FactsWanted wanted)
{
    // A directory that a refused read cut short still holds the disks
    // before it.
    const int directoryError = reader->open(bytes) ? 0 : reader->readError();
    ImageFacts facts =
        gatherImageFacts(*reader, buffer.data(), copiedHeaders.data(), std::move(place), wanted, directoryError);
    (void)reader->open(nullptr);
    return facts;
}
