#pragma once

#include <cstdint>
#include <vector>

#include "d88/ByteSource.h"

// The file the user gave the page, read in slices as the readers ask for
// them: the worker holds the browser's File, and every read is a slice of
// it, so that a large archive is never in memory whole. Each slice the
// browser reads costs about as much as a MiB of its bytes, so the small
// reads that follow one another through a file (an archive's headers and
// members, an image's tracks) are served from one slice read ahead, and a
// large read goes straight to its destination in slices of that size.
class PageSource final : public ByteSource {
public:
    explicit PageSource(std::int64_t fileSize) : length(fileSize < 0 ? 0 : fileSize) {}

    std::int64_t size() const override { return length; }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override;

private:
    SourceRead readSlices(std::int64_t position, std::uint8_t* destination, std::int32_t count);

    std::int64_t length;
    // The slice read ahead: its bytes, from aheadStart on.
    std::vector<std::uint8_t> ahead;
    std::int64_t aheadStart = 0;
    std::int32_t aheadCount = 0;
};
