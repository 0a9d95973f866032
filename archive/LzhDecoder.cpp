#include "archive/LzhDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "archive/MemberRoom.h"

namespace {

constexpr std::size_t chunkSize = std::size_t{64} * 1024;

// The codes' alphabets: 256 literals and the lengths 3 to 256; the lengths
// of those codes, coded by a table of 19; the distances' bit counts, one
// more than the window's.
constexpr int literalCount = 256;
constexpr int minimumMatch = 3;
constexpr int codeSymbols = literalCount + 256 - minimumMatch + 1;  // 510
constexpr int codeCountBits = 9;
constexpr int lengthSymbols = 19;
constexpr int lengthCountBits = 5;
constexpr int maxCodeLength = 16;

// The bits of the compressed bytes, first bit the highest of the first
// byte. Past the compressed size it gives zero bits and counts them, so that
// a reader may look ahead and the decoder learn afterwards that the data
// ended early.
class BitInput {
public:
    BitInput(ByteSource& byteSource, std::uint64_t start, std::uint64_t size, std::vector<std::uint8_t>& buffer)
        : source(byteSource), position(start), remaining(size), chunk(buffer)
    {
    }

    // The next count bits (at most 16), without taking them.
    std::uint32_t peek(int count)
    {
        while (held < count) {
            bits = (bits << 8) | nextByte();
            held += 8;
        }
        return static_cast<std::uint32_t>(bits >> (held - count)) & ((1U << count) - 1U);
    }
    void skip(int count) { held -= count; }
    std::uint32_t take(int count)
    {
        const std::uint32_t value = peek(count);
        skip(count);
        return value;
    }

    // Whether a bit was taken past the compressed size's last.
    bool overrun() const { return zeroBytes * 8 > static_cast<std::uint64_t>(held); }
    bool failed() const { return readFailed; }
    // The system's reason when it refused a read, else 0.
    int error() const { return readError; }

private:
    std::uint32_t nextByte()
    {
        if (at == filled) {
            if (remaining == 0 || readFailed) {
                ++zeroBytes;
                return 0;
            }
            filled = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, chunk.size()));
            at = 0;
            std::size_t got = 0;
            while (got < filled) {
                const SourceRead read = source.readAt(static_cast<std::int64_t>(position + got), chunk.data() + got,
                                                      static_cast<std::int32_t>(filled - got));
                const std::int32_t arrived = read.count;
                readError = read.error != 0 ? read.error : readError;
                if (arrived <= 0 || read.error != 0) {
                    readFailed = true;
                    filled = 0;
                    ++zeroBytes;
                    return 0;
                }
                got += static_cast<std::size_t>(arrived);
            }
            position += filled;
            remaining -= filled;
        }
        return chunk[at++];
    }

    ByteSource& source;
    std::uint64_t position;
    std::uint64_t remaining;
    std::vector<std::uint8_t>& chunk;
    std::size_t at = 0;
    std::size_t filled = 0;
    // Up to 16 bits looked ahead and the 8 of one more byte.
    std::uint64_t bits = 0;
    int held = 0;
    std::uint64_t zeroBytes = 0;
    bool readFailed = false;
    int readError = 0;
};

// A canonical Huffman code given by each symbol's code length: codes of one
// length follow each other in the symbols' order, the shorter before the
// longer. Codes of up to fastBits bits are found in one look-up; longer
// ones length by length. A code may leave codes unused (an encoder's table
// of one symbol does); reading one of them is damage.
class HuffmanTable {
public:
    static constexpr int maxSymbols = codeSymbols;

    // A table whose one symbol takes no bits.
    void single(int symbol) { onlySymbol = symbol; }

    // False when the lengths ask for more codes than there are.
    bool build(const std::uint8_t* lengths, int symbolCount)
    {
        onlySymbol = -1;
        std::fill(std::begin(counts), std::end(counts), std::uint16_t{0});
        for (int symbol = 0; symbol < symbolCount; ++symbol) {
            ++counts[lengths[symbol]];
        }
        counts[0] = 0;
        std::int32_t left = 1;
        std::uint16_t offsets[maxCodeLength + 2] = {};
        for (int length = 1; length <= maxCodeLength; ++length) {
            left = left * 2 - counts[length];
            if (left < 0) {
                return false;
            }
            offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + counts[length]);
        }
        for (int symbol = 0; symbol < symbolCount; ++symbol) {
            if (lengths[symbol] != 0) {
                sorted[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
            }
        }
        // The fast table: every code of up to fastBits bits fills the entries
        // that start with it.
        std::memset(fastLength, 0, sizeof fastLength);
        std::uint32_t code = 0;
        int index = 0;
        for (int length = 1; length <= fastBits; ++length) {
            for (int n = 0; n < counts[length]; ++n, ++code, ++index) {
                const std::uint32_t first = code << (fastBits - length);
                const std::uint32_t span = 1U << (fastBits - length);
                for (std::uint32_t entry = first; entry < first + span; ++entry) {
                    fastSymbol[entry] = sorted[index];
                    fastLength[entry] = static_cast<std::uint8_t>(length);
                }
            }
            code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 where the bits are no code of the table.
    int decode(BitInput& input) const
    {
        if (onlySymbol >= 0) {
            return onlySymbol;
        }
        const std::uint32_t fast = input.peek(fastBits);
        if (fastLength[fast] != 0) {
            input.skip(fastLength[fast]);
            return fastSymbol[fast];
        }
        const std::uint32_t bits = input.peek(maxCodeLength);
        std::uint32_t first = 0;
        int index = 0;
        for (int length = 1; length <= maxCodeLength; ++length) {
            const std::uint32_t code = bits >> (maxCodeLength - length);
            if (code - first < counts[length]) {
                input.skip(length);
                return sorted[index + static_cast<int>(code - first)];
            }
            index += counts[length];
            first = (first + counts[length]) << 1;
        }
        return -1;
    }

private:
    static constexpr int fastBits = 10;

    int onlySymbol = -1;
    std::uint16_t counts[maxCodeLength + 1] = {};
    std::uint16_t sorted[maxSymbols] = {};
    std::uint16_t fastSymbol[1U << fastBits] = {};
    std::uint8_t fastLength[1U << fastBits] = {};
};

// The three tables of one block.
struct BlockTables {
    HuffmanTable lengths;
    HuffmanTable codes;
    HuffmanTable distances;
    std::uint8_t codeLengths[HuffmanTable::maxSymbols] = {};
};

// A table of code lengths in three bits each, 7 and more in unary after
// them: the table of code lengths, and the distances' table. Its count
// comes first in countBits bits; a count of 0 names the one symbol that
// takes no bits. After the third length of the code lengths' table, two
// bits give a run of zero lengths.
bool readLengthTable(BitInput& input, HuffmanTable& table, int symbolCount, int countBits, int zeroRunAfter,
                     std::uint8_t* lengths)
{
    const auto count = static_cast<int>(input.take(countBits));
    if (count == 0) {
        const auto symbol = static_cast<int>(input.take(countBits));
        if (symbol >= symbolCount) {
            return false;
        }
        table.single(symbol);
        return true;
    }
    if (count > symbolCount) {
        return false;
    }
    int at = 0;
    while (at < count) {
        auto length = static_cast<int>(input.take(3));
        if (length == 7) {
            while (input.take(1) == 1) {
                if (++length > maxCodeLength) {
                    return false;
                }
            }
        }
        lengths[at++] = static_cast<std::uint8_t>(length);
        if (at == zeroRunAfter) {
            const auto zeros = static_cast<int>(input.take(2));
            if (at + zeros > symbolCount) {
                return false;
            }
            std::fill(lengths + at, lengths + at + zeros, std::uint8_t{0});
            at += zeros;
        }
    }
    std::fill(lengths + at, lengths + symbolCount, std::uint8_t{0});
    return table.build(lengths, symbolCount);
}

// The literals' and lengths' table, its lengths coded by the code lengths'
// table: 0 is one zero length, 1 a run of 3 to 18 zeros, 2 a run of 20 to
// 531, and n from 3 on the length n - 2.
bool readCodeTable(BitInput& input, BlockTables& tables)
{
    const auto count = static_cast<int>(input.take(codeCountBits));
    if (count == 0) {
        const auto symbol = static_cast<int>(input.take(codeCountBits));
        if (symbol >= codeSymbols) {
            return false;
        }
        tables.codes.single(symbol);
        return true;
    }
    if (count > codeSymbols) {
        return false;
    }
    std::uint8_t* lengths = tables.codeLengths;
    int at = 0;
    while (at < count) {
        const int symbol = tables.lengths.decode(input);
        if (symbol < 0) {
            return false;
        }
        if (symbol > 2) {
            lengths[at++] = static_cast<std::uint8_t>(symbol - 2);
            continue;
        }
        int zeros = 1;
        if (symbol == 1) {
            zeros = static_cast<int>(input.take(4)) + 3;
        } else if (symbol == 2) {
            zeros = static_cast<int>(input.take(9)) + 20;
        }
        if (at + zeros > count) {
            return false;
        }
        std::fill(lengths + at, lengths + at + zeros, std::uint8_t{0});
        at += zeros;
    }
    std::fill(lengths + at, lengths + codeSymbols, std::uint8_t{0});
    return tables.codes.build(lengths, codeSymbols);
}

}  // namespace

// Each block: its number of codes in 16 bits, then its three tables, then
// the codes: a literal byte, or a length followed by a distance code, whose
// number n gives the distance's n - 1 low bits to read after it (n of 0 and
// 1 are the distances themselves). A match copies length bytes from
// distance + 1 back.
LzhDecoder::Outcome LzhDecoder::decode(ByteSource& source, std::uint64_t start, std::uint64_t compressedSize,
                                       int windowBits, std::size_t size, std::vector<std::uint8_t>& output,
                                       std::size_t stopAfter)
{
    output.clear();
    startMemberRoom(output, std::min(size, stopAfter));
    chunk.resize(chunkSize);
    BitInput input(source, start, compressedSize, chunk);
    BlockTables tables;
    const int distanceSymbols = windowBits + 1;
    const int distanceCountBits = windowBits == 13 ? 4 : 5;
    std::uint8_t lengthScratch[HuffmanTable::maxSymbols] = {};

    std::size_t produced = 0;
    std::uint32_t blockLeft = 0;
    // False when the memory at hand does not hold the output grown: the
    // member is a line, and the walk goes on.
    const auto room = [&](std::size_t count) {
        if (produced + count <= output.size()) {
            return true;
        }
        const std::size_t next = std::max(grownMemberRoom(output.size(), size, chunkSize), produced + count);
        try {
            // Reserved exactly, so that the capacity too stays within the size.
            output.reserve(next);
            output.resize(next);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    };
    const auto finish = [&](Outcome outcome) {
        output.resize(produced);
        if (input.failed()) {
            refusal = input.error();
            return refusal != 0 ? Outcome::refused : Outcome::unreadable;
        }
        return outcome;
    };
    while (produced < size) {
        if (input.overrun()) {
            return finish(Outcome::endsEarly);
        }
        if (produced >= stopAfter) {
            return finish(Outcome::ok);
        }
        if (blockLeft == 0) {
            blockLeft = input.take(16);
            if (blockLeft == 0 ||
                !readLengthTable(input, tables.lengths, lengthSymbols, lengthCountBits, 3, lengthScratch) ||
                !readCodeTable(input, tables) ||
                !readLengthTable(input, tables.distances, distanceSymbols, distanceCountBits, -1, lengthScratch)) {
                return finish(input.overrun() ? Outcome::endsEarly : Outcome::badData);
            }
        }
        --blockLeft;
        const int code = tables.codes.decode(input);
        if (code < 0) {
            return finish(input.overrun() ? Outcome::endsEarly : Outcome::badData);
        }
        if (code < literalCount) {
            if (!room(1)) {
                return finish(Outcome::outOfMemory);
            }
            output[produced++] = static_cast<std::uint8_t>(code);
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(code) - literalCount + minimumMatch;
        const int bitCount = tables.distances.decode(input);
        if (bitCount < 0) {
            return finish(input.overrun() ? Outcome::endsEarly : Outcome::badData);
        }
        std::size_t distance = static_cast<std::size_t>(bitCount);
        if (bitCount > 1) {
            distance = (std::size_t{1} << (bitCount - 1)) + input.take(bitCount - 1);
        }
        if (distance + 1 > produced) {
            return finish(input.overrun() ? Outcome::endsEarly : Outcome::badData);
        }
        if (length > size - produced) {
            return finish(Outcome::decodesLonger);
        }
        if (!room(length)) {
            return finish(Outcome::outOfMemory);
        }
        // In pieces that never overlap what they write: the bytes from
        // 'from' on repeat every distance + 1, so each piece can be as long
        // as all written since, and the pieces double.
        const std::size_t from = produced - distance - 1;
        for (std::size_t left = length; left > 0;) {
            const std::size_t piece = std::min(left, produced - from);
            std::memcpy(output.data() + produced, output.data() + from, piece);
            produced += piece;
            left -= piece;
        }
    }
    if (input.overrun()) {
        return finish(Outcome::endsEarly);
    }
    // Codes left in the block would decode past the size.
    return finish(blockLeft != 0 ? Outcome::decodesLonger : Outcome::ok);
}
