#pragma once

#include <cstdint>

#include "d88/ByteSource.h"

// The file the user gave the page, read in slices as the readers ask for
// them: the worker holds the browser's File, and every read is one slice of
// it, so that a large archive is never in memory whole.
class PageSource final : public ByteSource {
public:
    explicit PageSource(std::int64_t fileSize) : length(fileSize < 0 ? 0 : fileSize) {}

    std::int64_t size() const override { return length; }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override;

private:
    std::int64_t length;
};
