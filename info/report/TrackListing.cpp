#include "info/report/TrackListing.h"

#include <cstdio>
#include <string>

#include "info/facts/TrackTable.h"
#include "info/report/Describe.h"
#include "info/text/OutputStream.h"

namespace {

// More headers than any real track holds; a listing that reaches this many
// has run far past its track.
constexpr std::int32_t listCapacity = 256;

void printSector(const SectorHeader* headers, std::int32_t i)
{
    const SectorHeader& header = headers[i];
    const std::string id = identification(header.c, header.h, header.r, header.n);
    standardOutput().print("    %3d  %-18s %5u bytes", static_cast<int>(i + 1), id.c_str(),
                static_cast<unsigned>(header.dataSize));
    if (header.n > SectorHeader::maxSizeCode) {
        standardOutput().print("  size code N %u is no real size", static_cast<unsigned>(header.n));
    } else if ((std::int64_t{128} << header.n) != header.dataSize) {
        standardOutput().print("  size code N %u means %lld bytes", static_cast<unsigned>(header.n),
                    128LL << header.n);
    }
    for (std::int32_t j = 0; j < i; ++j) {
        const SectorHeader& first = headers[j];
        if (first.c == header.c && first.h == header.h && first.r == header.r && first.n == header.n) {
            standardOutput().print("  same ID as sector %d, so never found", static_cast<int>(j + 1));
            break;
        }
    }
    standardOutput().write("\n");
}

// The sector counts the headers carry, against each other and against the
// sectors that the track's space holds.
void checkSectorCount(const D88Image& reader, std::int32_t track, const SectorHeader* headers, std::int32_t listed)
{
    const auto start = static_cast<std::uint32_t>(reader.trackOffsetAt(track));
    const std::uint32_t end = reader.trackEndOffset(start);
    std::int64_t at = start;
    std::int32_t inside = 0;
    for (std::int32_t i = 0; i < listed; ++i) {
        if (at < end) {
            ++inside;
        }
        at += SectorHeader::size + headers[i].dataSize;
    }
    // Headers read from past the track say nothing of it.
    std::string counts;
    bool agree = true;
    for (std::int32_t i = 0; i < inside; ++i) {
        bool seen = false;
        for (std::int32_t j = 0; j < i; ++j) {
            seen = seen || headers[j].sectorCount == headers[i].sectorCount;
        }
        if (!seen) {
            agree = agree && i == 0;
            counts += (i == 0 ? "" : ", ") + std::to_string(headers[i].sectorCount);
        }
    }
    if (!agree) {
        standardOutput().print("    the headers disagree on the number of sectors in the track: %s\n", counts.c_str());
    }

    // The walk ends at the header whose own count its position matches;
    // anything else means the file ended or the listing filled up.
    const bool ownEnd = headers[listed - 1].sectorCount == listed;
    const bool full = !ownEnd && listed == listCapacity;
    const bool fileEnded = !ownEnd && !full;
    const unsigned claimed = headers[0].sectorCount;
    const char* plural = claimed == 1 ? "" : "s";

    const bool toNextTrack = end < static_cast<std::uint32_t>(reader.currentDiskSize());
    const char* beyond = toNextTrack ? "the next track" : "the end of the disk";
    if (at > end && inside == listed) {
        standardOutput().print("    the data of the last sector runs %lld bytes past %s\n", static_cast<long long>(at - end),
                    beyond);
    } else if (at > end) {
        standardOutput().print("    the headers give %u sector%s, but only %d fit before %s\n", claimed, plural,
                    static_cast<int>(inside), beyond);
    } else if (fileEnded) {
        standardOutput().print("    the file ends after sector %d; the headers give %u sector%s\n", static_cast<int>(listed),
                    claimed, plural);
    } else if (full) {
        standardOutput().print("    the listing stops after %d headers; the headers give %u sector%s\n",
                    static_cast<int>(listed), claimed, plural);
    } else if (at < end) {
        standardOutput().print("    the headers give %u sector%s, but %lld more bytes follow before %s\n", claimed, plural,
                    static_cast<long long>(end - at), beyond);
    }

    // A search for a sector, unlike the listing, ends at the first header
    // that gives 0 sectors.
    for (std::int32_t i = 0; i < listed; ++i) {
        if (headers[i].sectorCount == 0) {
            standardOutput().print("    a search ends at sector %d, whose header gives 0 sectors: no sector from there on "
                        "is found\n",
                        static_cast<int>(i + 1));
            break;
        }
    }
}

}  // namespace

void listTracks(D88Image& reader)
{
    standardOutput().write("  sectors of each track present:\n");
    const std::int32_t tableLength = trackTableLength(reader);
    for (std::int32_t track = 0; track < tableLength; ++track) {
        if (!trackPresent(reader, track, tableLength)) {
            continue;
        }
        const auto offset = static_cast<std::uint32_t>(reader.trackOffsetAt(track));
        standardOutput().print("  track %d at 0x%lX in the disk", static_cast<int>(track), static_cast<unsigned long>(offset));
        if (offset > static_cast<std::uint32_t>(reader.currentDiskSize())) {
            standardOutput().write(": starts outside the disk, not read\n");
            continue;
        }
        SectorHeader headers[listCapacity];
        const std::int32_t listed = reader.listSectorHeaders(track, headers, listCapacity);
        if (listed == 0) {
            standardOutput().write(": no sector header can be read\n");
            continue;
        }
        standardOutput().print(", %d sector%s:\n", static_cast<int>(listed), listed == 1 ? "" : "s");
        for (std::int32_t i = 0; i < listed; ++i) {
            printSector(headers, i);
        }
        checkSectorCount(reader, track, headers, listed);
    }
}
