#pragma once

#include <cstddef>
#include <cstdint>

#include "zip/ArchiveSource.h"

// An archive held in memory by the caller, who keeps the bytes alive and
// unchanged while it is read.
class ArchiveMemory final : public ArchiveSource {
public:
    ArchiveMemory(const std::uint8_t* bytes, std::size_t count) : data(bytes), length(count) {}

    std::uint64_t size() const override { return length; }
    [[nodiscard]] std::size_t readAt(std::uint64_t position, std::uint8_t* destination, std::size_t count) override;

private:
    const std::uint8_t* data;
    std::size_t length;
};
