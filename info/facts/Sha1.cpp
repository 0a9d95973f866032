#include "info/facts/Sha1.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t rotateLeft(std::uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// The message is read in big-endian words.
constexpr std::uint32_t readBe32(const std::uint8_t* raw)
{
    return static_cast<std::uint32_t>(raw[0]) << 24 | static_cast<std::uint32_t>(raw[1]) << 16 |
           static_cast<std::uint32_t>(raw[2]) << 8 | static_cast<std::uint32_t>(raw[3]);
}

}  // namespace

Sha1::Sha1() : state{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void Sha1::block(const std::uint8_t* bytes)
{
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = readBe32(bytes + 4 * i);
    }
    for (int i = 16; i < 80; ++i) {
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];
    std::uint32_t e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t next = rotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void Sha1::add(const std::uint8_t* bytes, std::size_t count)
{
    totalBytes += count;
    if (pendingCount > 0) {
        const std::size_t taken = std::min(count, sizeof pending - pendingCount);
        std::memcpy(pending + pendingCount, bytes, taken);
        pendingCount += taken;
        bytes += taken;
        count -= taken;
        if (pendingCount < sizeof pending) {
            return;
        }
        block(pending);
        pendingCount = 0;
    }
    for (; count >= sizeof pending; count -= sizeof pending, bytes += sizeof pending) {
        block(bytes);
    }
    if (count > 0) {
        std::memcpy(pending, bytes, count);
        pendingCount = count;
    }
}

Sha1::Digest Sha1::finish()
{
    // A one bit, zeros up to 8 bytes short of a block, and the message's
    // length in bits, big-endian.
    const std::uint64_t bits = totalBytes * 8;
    std::uint8_t tail[72] = {0x80};
    const std::size_t zeros = (pendingCount < 56 ? 56 : 120) - pendingCount;
    for (int i = 0; i < 8; ++i) {
        tail[zeros + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    add(tail, zeros + 8);
    Digest digest = {};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
}

Sha1::Digest Sha1::of(const std::uint8_t* bytes, std::size_t count)
{
    Sha1 hash;
    hash.add(bytes, count);
    return hash.finish();
}

std::string hexDigits(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string hexDigits(const Sha1::Digest& digest) { return hexDigits(digest.data(), digest.size()); }
