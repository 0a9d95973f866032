/*
 * Builds an image in three parts: a disk whose chosen tracks point at its own end, a stretch of
 * stray sector headers from there on, and optionally the real sectors behind it. The length of the
 * finished disk ties them together, as it is both the track offset and the point from which the
 * stretch is measured.
 */
#include "tests/support/SearchPastTrackEnd.h"

#include <stdexcept>

namespace {

// Appends 16 bytes, zero where not set here. Both 16-bit fields are little-endian: a dataSize of
// 672 (0x02A0) is written as A0 02.
void appendHeader(Bytes& out, std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint16_t sectorCount,
                  std::uint16_t dataSize)
{
    const std::size_t at = out.size();
    out.resize(at + 16, 0);
    out[at] = c;
    out[at + 1] = h;
    out[at + 2] = r;
    out[at + 3] = 1;
    out[at + 4] = static_cast<std::uint8_t>(sectorCount & 0xFF);
    out[at + 5] = static_cast<std::uint8_t>(sectorCount >> 8);
    out[at + 14] = static_cast<std::uint8_t>(dataSize & 0xFF);
    out[at + 15] = static_cast<std::uint8_t>(dataSize >> 8);
}

}  // namespace

Bytes searchPastTrackEnd(std::int64_t stretch, bool lateSectors)
{
    constexpr std::uint16_t secondData = 672;
    // Two headers and the data take 32 + 672 = 704 bytes, itself a multiple of 16, so the loop
    // below ends exactly at stretch: 720 adds one header.
    if (stretch < 32 + secondData || stretch % 16 != 0) {
        throw std::invalid_argument("the stretch of headers is too short or not whole headers");
    }
    DiskBuilder disk;
    disk.name("PAST THE END").bootSector(0xF3);
    const auto end = static_cast<std::uint32_t>(disk.build().size());
    for (int track = 28; track <= 32; ++track) {
        disk.trackOffset(track, end);
    }
    Bytes out = disk.build();
    // 80 sectors of a 16-byte header and 256 bytes of data each.
    out.reserve(out.size() + static_cast<std::size_t>(stretch) + (lateSectors ? 80 * 272 : 0));
    appendHeader(out, strayId, strayId, strayId, 2, 0);
    appendHeader(out, strayId, strayId, strayId, 1, secondData);
    out.resize(out.size() + secondData, 0);
    while (static_cast<std::int64_t>(out.size() - end) < stretch) {
        appendHeader(out, strayId, strayId, strayId, 1, 0);
    }
    if (lateSectors) {
        for (int track = 28; track <= 32; ++track) {
            for (int r = 1; r <= 16; ++r) {
                // Track 29 becomes C 14, H 1.
                appendHeader(out, static_cast<std::uint8_t>(track / 2), static_cast<std::uint8_t>(track % 2),
                             static_cast<std::uint8_t>(r), 1, 256);
                const Bytes data = sectorPattern(track, r);
                out.insert(out.end(), data.begin(), data.end());
            }
        }
    }
    return out;
}
