#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// SHA-1 of a stream of bytes, fed in pieces of any size: the hash that
// software lists and DAT files give of an image, and d88info of each cut.
class Sha1 {
public:
    using Digest = std::array<std::uint8_t, 20>;

    Sha1();
    void add(const std::uint8_t* bytes, std::size_t count);
    // The digest of every byte added; the hash is spent after it.
    Digest finish();

    // The digest of one piece of bytes.
    static Digest of(const std::uint8_t* bytes, std::size_t count);

private:
    void block(const std::uint8_t* bytes);

    std::uint32_t state[5];
    std::uint8_t pending[64] = {};
    std::size_t pendingCount = 0;
    std::uint64_t totalBytes = 0;
};

// The digest as lowercase hex digits, 40 of them.
std::string hexDigits(const std::uint8_t* bytes, std::size_t count);
std::string hexDigits(const Sha1::Digest& digest);
