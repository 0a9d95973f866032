// d88info's SHA-1, on the test vectors of FIPS 180, fed whole and in pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "info/facts/Sha1.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#endif

namespace {

std::string hashOf(const std::string& text, std::size_t piece, Sha1::Engine engine)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    Sha1 hash(engine);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        hash.add(bytes + at, std::min(piece, text.size() - at));
    }
    return hexDigits(hash.finish());
}

TEST(Sha1, GivesTheDigestsOfTheStandardsVectors)
{
    struct Case {
        const char* name;
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
         "mnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {"one million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // The padding's boundaries: 55 bytes leave room for the length in
        // the last block, 56 do not; 64 fill a block.
        {"55 bytes", std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {"56 bytes", std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {"64 bytes", std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    };
    // The processor's instructions where this machine has them, and the
    // portable code everywhere.
    if (!Sha1::processorInstructions()) {
        std::printf("this processor has no SHA instructions: only the portable code is checked\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.message.data());
        EXPECT_EQ(hexDigits(Sha1::of(bytes, c.message.size())), c.digest);
        for (const Sha1::Engine engine : {Sha1::Engine::fastest, Sha1::Engine::portable}) {
            SCOPED_TRACE(engine == Sha1::Engine::fastest ? "fastest" : "portable");
            // Pieces that end inside a block, at its end, and past it.
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{63}, std::size_t{64},
                                            std::size_t{65}, std::size_t{4096}, c.message.size() + 1}) {
                SCOPED_TRACE(piece);
                EXPECT_EQ(hashOf(c.message, piece, engine), c.digest);
            }
        }
    }
}

// What CPUID says of this processor: SSSE3 and SSE4.1 in leaf 1's ECX, SHA
// in leaf 7's EBX; false where the processor has no such leaf, or where
// this build has no way to use the instructions.
bool cpuidHasShaInstructions()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    constexpr unsigned ssse3 = 1U << 9;
    constexpr unsigned sse41 = 1U << 19;
    constexpr unsigned sha = 1U << 29;
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return false;
    }
    const bool leaf1 = (c & ssse3) == ssse3 && (c & sse41) == sse41;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return false;
    }
    return leaf1 && (b & sha) == sha;
#else
    return false;
#endif
}

// The instructions are used where the processor has them, and only there;
// the portable engine never uses them.
TEST(Sha1, UsesTheProcessorsInstructionsOnlyWhereCpuidHasThem)
{
    const bool has = cpuidHasShaInstructions();
    EXPECT_EQ(Sha1::processorInstructions(), has);
    EXPECT_EQ(Sha1(Sha1::Engine::fastest).usesProcessorInstructions(), has);
    EXPECT_EQ(Sha1().usesProcessorInstructions(), has);
    EXPECT_FALSE(Sha1(Sha1::Engine::portable).usesProcessorInstructions());
}

}  // namespace
