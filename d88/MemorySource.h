#pragma once

#include <cstdint>

#include "d88/ByteSource.h"

// Bytes of an image that the caller holds in memory (a member inflated from
// an archive, say) and keeps unchanged while a reader has them open. A read
// never fails.
class MemorySource final : public ByteSource {
public:
    MemorySource(const std::uint8_t* bytes, std::int64_t count) : data(bytes), length(count < 0 ? 0 : count) {}

    std::int64_t size() const override { return length; }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override;

private:
    const std::uint8_t* data;
    std::int64_t length;
};
