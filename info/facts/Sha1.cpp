#include "info/facts/Sha1.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The processor's SHA instructions, on x86 with GCC or Clang.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define D88INFO_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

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

// One block in portable code.
void portableBlock(std::uint32_t (&state)[5], const std::uint8_t* bytes)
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

#ifdef D88INFO_SHA_INSTRUCTIONS
// The instructions' registers: a, b, c and d in one, e in the top word of
// another, and the message's words four at a time.
struct Sha1Registers {
    __m128i abcd;
    __m128i e[2];
    __m128i message[4];
};

// Rounds 4 g to 4 g + 3: each four rounds take the next four message words,
// which the instructions make from the four before them, so each group
// also moves the words of the groups to come along.
template <int g>
__attribute__((target("sha,sse4.1"))) inline void roundGroup(Sha1Registers& r)
{
    __m128i& current = r.e[g % 2];
    __m128i& next = r.e[(g + 1) % 2];
    __m128i* m = r.message;
    if constexpr (g == 0) {
        current = _mm_add_epi32(current, m[0]);
    } else {
        current = _mm_sha1nexte_epu32(current, m[g % 4]);
    }
    next = r.abcd;
    if constexpr (g >= 3 && g <= 18) {
        m[(g + 1) % 4] = _mm_sha1msg2_epu32(m[(g + 1) % 4], m[g % 4]);
    }
    r.abcd = _mm_sha1rnds4_epu32(r.abcd, current, g / 5);
    if constexpr (g >= 1 && g <= 16) {
        m[(g + 3) % 4] = _mm_sha1msg1_epu32(m[(g + 3) % 4], m[g % 4]);
    }
    if constexpr (g >= 2 && g <= 17) {
        m[(g + 2) % 4] = _mm_xor_si128(m[(g + 2) % 4], m[g % 4]);
    }
}

template <int... g>
__attribute__((target("sha,sse4.1"))) inline void eightyRounds(Sha1Registers& r,
                                                               std::integer_sequence<int, g...> /*groups*/)
{
    (roundGroup<g>(r), ...);
}

// Whole blocks with the SHA instructions, the state kept in registers from
// the first to the last.
__attribute__((target("sha,sse4.1"))) void instructionBlocks(std::uint32_t (&state)[5], const std::uint8_t* bytes,
                                                             std::size_t count)
{
    // The words of the message are big-endian.
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    Sha1Registers r = {};
    r.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (std::size_t i = 0; i < count; ++i, bytes += 64) {
        const __m128i abcdBefore = r.abcd;
        r.e[0] = e;
        const std::uint8_t* words = bytes;
        for (__m128i& message : r.message) {
            message = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), byteOrder);
            words += 16;
        }
        eightyRounds(r, std::make_integer_sequence<int, 20>{});
        e = _mm_sha1nexte_epu32(r.e[0], e);
        r.abcd = _mm_add_epi32(r.abcd, abcdBefore);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(r.abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}
#endif

}  // namespace

bool Sha1::processorInstructions()
{
#ifdef D88INFO_SHA_INSTRUCTIONS
    // SSSE3 and SSE4.1 (leaf 1, ECX bits 9 and 19), SHA (leaf 7, EBX bit 29),
    // asked once: in a virtual machine every CPUID is a trip to the host.
    static const bool available = [] {
        unsigned a = 0;
        unsigned b = 0;
        unsigned c = 0;
        unsigned d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (1U << 9)) == 0 || (c & (1U << 19)) == 0) {
            return false;
        }
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1U << 29)) != 0;
    }();
    return available;
#else
    return false;
#endif
}

Sha1::Sha1(Engine engine)
    : useInstructions(engine == Engine::fastest && processorInstructions()),
      state{0x67452301U, 0xEFCDAB89U, 0x98BADCFEU, 0x10325476U, 0xC3D2E1F0U}
{
}

void Sha1::blocks(const std::uint8_t* bytes, std::size_t count)
{
#ifdef D88INFO_SHA_INSTRUCTIONS
    if (useInstructions) {
        instructionBlocks(state, bytes, count);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        portableBlock(state, bytes + 64 * i);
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
        blocks(pending, 1);
        pendingCount = 0;
    }
    const std::size_t whole = count / sizeof pending;
    blocks(bytes, whole);
    bytes += whole * sizeof pending;
    count -= whole * sizeof pending;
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
