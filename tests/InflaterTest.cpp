/*
 * Checks the raw deflate decoder and the CRC-32 on streams built in memory. Known bytes are
 * deflated, fed back through an Inflater in pieces of chosen sizes, and the status, the output and
 * the count of unread input are compared with what the stream should give. The piece sizes vary
 * because the result must not depend on how input and output are split. One Inflater also runs two
 * streams in a row, with begin() before each and input() before inflate().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/Inflater.h"
#include "tests/support/ImageBuilder.h"
#include "tests/support/ZipBuilder.h"

namespace {

// Bytes with some repetition, so that their deflate stream has matches and
// more than one byte of output for a byte of input.
Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The % binds before the ^, so the value repeats every 251 bytes until i / 300 steps up
        // and changes it: i = 49 gives 343 % 251 = 92, and i = 300 gives 92 ^ 1 = 93. The cast
        // keeps the low eight bits once i / 300 passes 255.
        bytes[i] = static_cast<std::uint8_t>((i * 7) % 251 ^ (i / 300));
    }
    return bytes;
}

struct Inflated {
    InflateStatus status = InflateStatus::going;
    Bytes output;
    std::size_t inputLeft = 0;
};

// The input given in pieces of chunk bytes, the output taken room bytes at a
// time, until the stream ends, fails, or is stuck with no input left to give.
Inflated inflateAll(const Bytes& input, std::size_t chunk, std::size_t room)
{
    Inflater inflater;
    Inflated result;
    if (!inflater.begin()) {
        result.status = InflateStatus::badData;
        return result;
    }
    std::size_t given = 0;
    Bytes buffer(room);
    // Every call makes progress or ends the run; the bound only keeps a fault from looping.
    for (std::size_t calls = 0; calls < 4 * (input.size() + 100000); ++calls) {
        // The next piece is handed over only when the last is used up, so inputLeft() never has to
        // account for two pieces.
        if (inflater.inputLeft() == 0 && given < input.size()) {
            const std::size_t count = std::min(chunk, input.size() - given);
            inflater.input(input.data() + given, count);
            given += count;
        }
        std::size_t written = 0;
        result.status = inflater.inflate(buffer.data(), buffer.size(), written);
        EXPECT_LE(written, room);
        result.output.insert(result.output.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
        // Being stuck is final only when this is false; otherwise the decoder may just be waiting
        // for the next piece.
        const bool moreInput = inflater.inputLeft() > 0 || given < input.size();
        if (result.status == InflateStatus::ended || result.status == InflateStatus::badData ||
            (result.status == InflateStatus::stuck && !moreInput)) {
            break;
        }
    }
    // Counts both the bytes handed over but unread and those never handed over, so the sum is the
    // same for every chunk size: a 5-byte trailer gives 5 however it was split.
    result.inputLeft = inflater.inputLeft() + (input.size() - given);
    return result;
}

TEST(Inflater, SaysWhereTheStreamEndsAndWhatItGives)
{
    const Bytes data = pattern(100000);
    const Bytes stream = deflateRaw(data);
    Bytes trailed = stream;
    // Starts with the signature of a ZIP local header, as the bytes after a member's data often
    // do.
    const Bytes trailer = {0x50, 0x4B, 0x03, 0x04, 0x00};
    trailed.insert(trailed.end(), trailer.begin(), trailer.end());
    const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    // Too short to reach the end of the stream even if nearly all output has come, so the status
    // must be stuck, not ended.
    const Bytes lastByteMissing(stream.begin(), stream.end() - 1);
    // The first block says it is the last (bit 0) and of the reserved type 3.
    const Bytes reservedBlock = {0x07, 0x00, 0x00, 0x00};

    struct Case {
        const char* name;
        // A reference, so the byte strings above must outlive the table.
        const Bytes& input;
        std::size_t chunk;
        std::size_t room;
        InflateStatus status;
        std::size_t inputLeft;
        bool wholeOutput;
    };
    const Case cases[] = {
        {"whole stream at once", stream, stream.size(), data.size(), InflateStatus::ended, 0, true},
        {"whole stream, output a byte at a time", stream, stream.size(), 1, InflateStatus::ended, 0, true},
        {"input a byte at a time", stream, 1, 4096, InflateStatus::ended, 0, true},
        {"bytes after the end, at once", trailed, trailed.size(), 65536, InflateStatus::ended, trailer.size(), true},
        {"bytes after the end, in small pieces", trailed, 7, 333, InflateStatus::ended, trailer.size(), true},
        {"bytes after the end, a byte at a time", trailed, 1, 1, InflateStatus::ended, trailer.size(), true},
        {"cut in the middle", cut, 4096, 65536, InflateStatus::stuck, 0, false},
        {"last byte missing", lastByteMissing, 4096, 65536, InflateStatus::stuck, 0, false},
        {"no deflate data", reservedBlock, 4, 4096, InflateStatus::badData, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inflated got = inflateAll(c.input, c.chunk, c.room);
        EXPECT_EQ(got.status, c.status);
        // How much of a bad stream is read before it is refused is left open.
        if (c.status != InflateStatus::badData) {
            EXPECT_EQ(got.inputLeft, c.inputLeft);
        }
        if (c.wholeOutput) {
            EXPECT_TRUE(got.output == data) << got.output.size() << " bytes of " << data.size();
        } else {
            // Must stop the test here: std::equal takes its length from the output and would read
            // past the end of data if that were longer.
            ASSERT_LE(got.output.size(), data.size());
            EXPECT_TRUE(std::equal(got.output.begin(), got.output.end(), data.begin()));
        }
    }
}

TEST(Inflater, BeginsAnotherStreamAfterOne)
{
    const Bytes first = pattern(5000);
    const Bytes second = Bytes(3000, 0x41);
    const Bytes firstStream = deflateRaw(first);
    const Bytes secondStream = deflateRaw(second);
    Inflater inflater;
    for (const auto& [stream, expected] : {std::pair{&firstStream, &first}, std::pair{&secondStream, &second}}) {
        ASSERT_TRUE(inflater.begin());
        inflater.input(stream->data(), stream->size());
        // One byte of spare room keeps the space offered above zero after the last expected byte,
        // and lets a surplus byte show as a wrong size.
        Bytes out(expected->size() + 1);
        std::size_t produced = 0;
        InflateStatus status = InflateStatus::going;
        // Any status but going ends the loop, stuck included, since the whole stream was given at
        // once.
        for (int i = 0; i < 100 && status == InflateStatus::going; ++i) {
            std::size_t written = 0;
            status = inflater.inflate(out.data() + produced, out.size() - produced, written);
            produced += written;
        }
        EXPECT_EQ(status, InflateStatus::ended);
        out.resize(produced);
        EXPECT_TRUE(out == *expected);
        EXPECT_EQ(inflater.inputLeft(), 0U);
    }
}

TEST(Inflater, Crc32IsZipsAndContinues)
{
    const std::string check = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(check.data());
    // The standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(crc32Of(0, bytes, check.size()), 0xCBF43926U);
    EXPECT_EQ(crc32Of(0, bytes, 0), 0U);
    // The CRC of the first 4 bytes, passed as the start value for the other 5, must equal the CRC
    // of all 9 in one call.
    EXPECT_EQ(crc32Of(crc32Of(0, bytes, 4), bytes + 4, check.size() - 4), 0xCBF43926U);
    const Bytes data = pattern(70000);
    EXPECT_EQ(crc32Of(0, data.data(), data.size()), crcOf(data));
}

}  // namespace
