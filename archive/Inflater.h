#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The archive reader's inflater: one raw deflate stream (no zlib header) at a
// time, fed the caller's input and writing into the caller's buffer. It is
// zlib's (archive/ZlibInflater.cpp), in the programs and in the page alike;
// nothing else in the reader calls zlib.

enum class InflateStatus {
    // Some input was used or some output written; call again.
    going,
    // The stream has ended and all its output is out.
    ended,
    // Nothing could be done: the input ran out before the stream's end.
    stuck,
    // The input is no deflate data.
    badData,
};

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Starts a stream; false when no inflater could be had.
    [[nodiscard]] bool begin();
    // The next input, used by the calls to inflate after it; the bytes stay
    // the caller's and must stay in place until inputLeft() is 0.
    void input(const std::uint8_t* bytes, std::size_t count);
    // The input not used yet; once the stream has ended, the bytes after its end.
    [[nodiscard]] std::size_t inputLeft() const;
    // Inflates into up to room bytes at destination; written is how many.
    [[nodiscard]] InflateStatus inflate(std::uint8_t* destination, std::size_t room, std::size_t& written);

private:
    struct Stream;
    std::unique_ptr<Stream> stream;
};

// The CRC-32 of ZIP (reflected, polynomial 0xEDB88320) of count bytes,
// continued from crc; 0 starts it.
[[nodiscard]] std::uint32_t crc32Of(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);
