#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d88/ByteSource.h"

// The decoder of the methods -lh5-, -lh6- and -lh7-: LZSS over a window of
// 8, 32 or 64 KiB, its literals, lengths and distances coded with Huffman
// codes that each block states before its codes. It reads the compressed
// bytes from a source in chunks and writes into output, which grows as bytes
// arrive and never past the size the member's header gives; a distance
// reaches back into what was written, never past the window or before the
// first byte.
class LzhDecoder {
public:
    enum class Outcome {
        ok,
        unreadable,  // the source gave fewer bytes than asked for
        refused,     // the system refused a read: readError says why
        badData,     // a table or a code that no encoder writes
        endsEarly,   // the compressed bytes end before the size is reached
        decodesLonger,
        outOfMemory,  // the output does not fit in the memory at hand
    };

    // windowBits is 13, 15 or 16. Output holds the size's bytes on ok; on a
    // failure, what was decoded so far. Given stopAfter, the decoding stops
    // once that many bytes are there (a member's start), ok with at least
    // those in output.
    [[nodiscard]] Outcome decode(ByteSource& source, std::uint64_t start, std::uint64_t compressedSize,
                                 int windowBits, std::size_t size, std::vector<std::uint8_t>& output,
                                 std::size_t stopAfter = SIZE_MAX);

    // After refused: the system's reason, an errno value.
    int readError() const { return refusal; }

private:
    std::vector<std::uint8_t> chunk;
    int refusal = 0;
};
