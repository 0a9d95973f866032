/*
 * Turns byte vectors into GoogleTest assertion results, so that a mismatch names the first
 * differing offset and dumps the start of both sides.
 */
#include "tests/support/ByteCompare.h"

#include <algorithm>
#include <cstdio>

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string hexDump(const Bytes& bytes)
{
    std::string out;
    const std::size_t shown = std::min<std::size_t>(bytes.size(), 64);
    for (std::size_t i = 0; i < shown; ++i) {
        char part[4];
        std::snprintf(part, sizeof part, "%02X ", bytes[i]);
        out += part;
    }
    if (shown < bytes.size()) {
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return out;
}

::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected)
{
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    // When one side is a prefix of the other, the loop stops at the shorter length: 01 02 against
    // 01 02 03 reports offset 2.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << "bytes differ at offset " << at << "\n  actual:   " << hexDump(actual)
                                         << "\n  expected: " << hexDump(expected);
}
