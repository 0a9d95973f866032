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

// The four kinds of round, each of 20: its function of b, c and d, and its
// constant.
struct ChooseRound {
    static constexpr std::uint32_t k = 0x5A827999U;
    static std::uint32_t f(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return d ^ (b & (c ^ d)); }
};
template <std::uint32_t constant>
struct ParityRound {
    static constexpr std::uint32_t k = constant;
    static std::uint32_t f(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; }
};
struct MajorityRound {
    static constexpr std::uint32_t k = 0x8F1BBCDCU;
    static std::uint32_t f(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return (b & c) | (d & (b | c)); }
};

// The message schedule's word i, kept in 16 words that each word from 16 on
// replaces.
inline std::uint32_t scheduleWord(std::uint32_t (&w)[16], int i)
{
    if (i >= 16) {
        w[i & 15] = rotateLeft(w[(i - 3) & 15] ^ w[(i - 8) & 15] ^ w[(i - 14) & 15] ^ w[i & 15], 1);
    }
    return w[i & 15];
}

// One round on the five words, named in the order this round sees them; the
// next round sees them turned by one, so no word is moved.
template <typename Round>
inline void round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d, std::uint32_t& e,
                  std::uint32_t word)
{
    e += rotateLeft(a, 5) + Round::f(b, c, d) + Round::k + word;
    b = rotateLeft(b, 30);
}

// Rounds from to from + 19, five at a time, so that the words come back to
// their names after each five.
template <typename Round>
inline void twentyRounds(std::uint32_t (&v)[5], std::uint32_t (&w)[16], int from)
{
    std::uint32_t& a = v[0];
    std::uint32_t& b = v[1];
    std::uint32_t& c = v[2];
    std::uint32_t& d = v[3];
    std::uint32_t& e = v[4];
    for (int i = from; i < from + 20; i += 5) {
        round<Round>(a, b, c, d, e, scheduleWord(w, i));
        round<Round>(e, a, b, c, d, scheduleWord(w, i + 1));
        round<Round>(d, e, a, b, c, scheduleWord(w, i + 2));
        round<Round>(c, d, e, a, b, scheduleWord(w, i + 3));
        round<Round>(b, c, d, e, a, scheduleWord(w, i + 4));
    }
}

}  // namespace

Sha1::Sha1() : state{0x67452301U, 0xEFCDAB89U, 0x98BADCFEU, 0x10325476U, 0xC3D2E1F0U} {}

void Sha1::block(const std::uint8_t* bytes)
{
    std::uint32_t w[16];
    const std::uint8_t* word = bytes;
    for (std::uint32_t& value : w) {
        value = readBe32(word);
        word += 4;
    }
    std::uint32_t v[5] = {state[0], state[1], state[2], state[3], state[4]};
    twentyRounds<ChooseRound>(v, w, 0);
    twentyRounds<ParityRound<0x6ED9EBA1U>>(v, w, 20);
    twentyRounds<MajorityRound>(v, w, 40);
    twentyRounds<ParityRound<0xCA62C1D6U>>(v, w, 60);
    for (int i = 0; i < 5; ++i) {
        state[i] += v[i];
    }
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
