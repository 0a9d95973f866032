#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "d88/ByteSource.h"
#include "info/facts/ImageFacts.h"

class D88Image;

// Reads images into their facts, one at a time, with a reader and a
// transfer buffer of its own, so that nothing else of d88info reads an
// image.
class FactsReader {
public:
    FactsReader();
    ~FactsReader();
    FactsReader(const FactsReader&) = delete;
    FactsReader& operator=(const FactsReader&) = delete;

    // The facts of the image whose bytes the source holds; the reader lets
    // go of the source before it returns.
    ImageFacts read(ByteSource& bytes, ImagePlace place, FactsWanted wanted);

private:
    std::unique_ptr<D88Image> reader;
    std::vector<std::uint8_t> buffer;
    // The headers of the sectors each cut's run copies.
    std::vector<SectorHeader> copiedHeaders;
};
