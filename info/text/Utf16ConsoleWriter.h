#pragma once

#include <cstddef>
#include <string_view>


// Where a console's text goes as UTF-16: the Windows console, or a stand-in
// in the tests.
class Utf16Console {
public:
    Utf16Console() = default;
    virtual ~Utf16Console() = default;
    Utf16Console(const Utf16Console&) = delete;
    Utf16Console& operator=(const Utf16Console&) = delete;

    // Writes count units, never half of a surrogate pair; false when the
    // console did not take them all.
    [[nodiscard]] virtual bool write(const char16_t* units, std::size_t count) = 0;
};

// Turns the UTF-8 text of a program's writes into UTF-16 for a console.
// A character whose bytes are split between two writes comes out whole: the
// start of a sequence at the end of a write is kept for the next one. Bytes
// that are not valid UTF-8 come out as U+FFFD, one for each run that went
// wrong (a sequence kept at the end included), so that the console shows
// there was something it cannot be told.
class Utf16ConsoleWriter {
public:
    explicit Utf16ConsoleWriter(Utf16Console& target) : console(target) {}

    // Writes the whole characters of text, with the kept start of the last
    // write before them; false when the console failed a write.
    [[nodiscard]] bool write(std::string_view text);
    // Ends the text: a kept start of a sequence is written as U+FFFD.
    [[nodiscard]] bool finish();

private:
    static constexpr std::size_t unitCapacity = 512;

    // Writes the character at the start of text, or keeps it when text ends
    // inside it, and tells how many bytes it took.
    std::size_t take(std::string_view text);
    // Completes the kept start with bytes from the start of text, and tells
    // how many of them it took.
    std::size_t completeKept(std::string_view text);
    void put(char32_t codePoint);
    void send();

    Utf16Console& console;
    char kept[4] = {};
    std::size_t keptLength = 0;
    char16_t units[unitCapacity] = {};
    std::size_t unitCount = 0;
    bool failed = false;
};
