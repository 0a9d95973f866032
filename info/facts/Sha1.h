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
    // How the blocks are hashed: with the processor's SHA instructions where
    // it has them (x86 with SHA-NI), else in portable code; or in portable
    // code always, so that the tests check it on every machine.
    enum class Engine { fastest, portable };

    explicit Sha1(Engine engine = Engine::fastest);
    void add(const std::uint8_t* bytes, std::size_t count);
    // The digest of every byte added; the hash is spent after it.
    Digest finish();

    // The digest of one piece of bytes.
    static Digest of(const std::uint8_t* bytes, std::size_t count);

    // Whether this machine's processor has the SHA instructions and this
    // build can use them.
    static bool processorInstructions();
    // Whether this hash runs on them.
    bool usesProcessorInstructions() const { return useInstructions; }

private:
    void blocks(const std::uint8_t* bytes, std::size_t count);

    bool useInstructions;
    std::uint32_t state[5];
    std::uint8_t pending[64] = {};
    std::size_t pendingCount = 0;
    std::uint64_t totalBytes = 0;
};

// The digest as lowercase hex digits, 40 of them.
std::string hexDigits(const std::uint8_t* bytes, std::size_t count);
std::string hexDigits(const Sha1::Digest& digest);
