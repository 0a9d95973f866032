/*
 * Gathers the facts of one image per call, reusing one reader and one buffer.
 */
#include "info/facts/FactsReader.h"

#include <utility>

#include "d88/D88Image.h"
#include "rules/CutTable.h"

FactsReader::FactsReader() : reader(std::make_unique<D88Image>()), buffer(transferBufferSize) {}

// Defined here because unique_ptr needs the complete D88Image to delete it.
FactsReader::~FactsReader() = default;

ImageFacts FactsReader::read(ByteSource& bytes, ImagePlace place, FactsWanted wanted)
{
    (void)reader->open(bytes);
    ImageFacts facts = gatherImageFacts(*reader, buffer.data(), std::move(place), wanted);
    (void)reader->open(nullptr);
    return facts;
}
