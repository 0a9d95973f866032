/*
 * Writes into the caller's string the tracks present on a disk and their sectors, with notes on
 * what is unusual. appendTrackListing takes disk.tracks in order and opens a line for each; a
 * track that is outside the disk, refused or without headers gets its reason and no more. For the
 * others appendSector adds a line per header, then, unless a read was refused, appendSectorCount
 * compares the headers' counts with the space between the track's offset and its end.
 */
#include <string>

#include "info/report/FullReport.h"
#include "info/report/ReportText.h"

namespace {

// Appends the line for headers[i], printed as sector i + 1. The whole list comes along because a
// duplicate ID shows only against the headers before it.
void appendSector(std::string& out, const std::vector<SectorHeader>& headers, std::size_t i)
{
    const SectorHeader& header = headers[i];
    const std::string id = identification(header.c, header.h, header.r, header.n);
    appendFormat(out, "    %3d  %-18s %5u bytes", static_cast<int>(i + 1), id.c_str(),
                 static_cast<unsigned>(header.dataSize));
    // Tested first, so that sizeOfCode is asked only about codes up to maxSizeCode.
    if (header.n > SectorHeader::maxSizeCode) {
        appendFormat(out, "  size code N %u is no real size", static_cast<unsigned>(header.n));
    } else if (SectorHeader::sizeOfCode(header.n) != header.dataSize) {
        appendFormat(out, "  size code N %u means %lld bytes", static_cast<unsigned>(header.n),
                     static_cast<long long>(SectorHeader::sizeOfCode(header.n)));
    }
    // Only what is not plain: MFM, no deleted-data mark and a normal status
    // go without saying.
    const std::string marks = sectorMarks(header, true);
    if (!marks.empty()) {
        out += "  " + marks;
    }
    // The earliest match is the one named: if sectors 1, 4 and 7 share a key, both 4 and 7 refer
    // to sector 1.
    for (std::size_t j = 0; j < i; ++j) {
        if (headers[j].key() == header.key()) {
            appendFormat(out, "  same ID as sector %d, so never found", static_cast<int>(j + 1));
            break;
        }
    }
    out += "\n";
}

// The sector counts the headers carry, against each other and against the
// sectors that the track's space holds.
void appendSectorCount(std::string& out, const DiskFacts& disk, const TrackFacts& track)
{
    const SectorHeader* headers = track.headers.data();
    const auto listed = static_cast<std::int32_t>(track.headers.size());
    const std::uint32_t end = track.end;
    std::int64_t at = track.offset;
    std::int32_t inside = 0;
    // at stands on each header in turn and ends just after the last sector's data. It only grows,
    // so the headers counted in inside are the first ones of the list.
    for (const SectorHeader& header : track.headers) {
        if (at < end) {
            ++inside;
        }
        at += SectorHeader::size + header.dataSize;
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
            // A value not seen before keeps agreement only at the first header: counts of 16, 16,
            // 9, 16 give "16, 9" and a disagreement.
            agree = agree && i == 0;
            counts += (i == 0 ? "" : ", ") + std::to_string(headers[i].sectorCount);
        }
    }
    if (!agree) {
        appendFormat(out, "    the headers disagree on the number of sectors in the track: %s\n", counts.c_str());
    }

    // The walk ends at the header whose own count its position matches;
    // anything else means the file ended or the listing filled up.
    const bool ownEnd = headers[listed - 1].sectorCount == listed;
    const bool full = !ownEnd && listed == TrackFacts::listCapacity;
    const bool fileEnded = !ownEnd && !full;
    const unsigned claimed = headers[0].sectorCount;
    const char* plural = claimed == 1 ? "" : "s";

    const bool toNextTrack = end < disk.size;
    const char* beyond = toNextTrack ? "the next track" : "the end of the disk";
    // Position is judged before the way the walk ended, and at most one note is added. With end
    // 5000 and at 5100, the note says 100 bytes too many if all headers start before 5000, else
    // how many do. If at equals end and the last header's count matches, nothing is said.
    if (at > end && inside == listed) {
        appendFormat(out, "    the data of the last sector runs %lld bytes past %s\n", static_cast<long long>(at - end),
                     beyond);
    } else if (at > end) {
        appendFormat(out, "    the headers give %u sector%s, but only %d fit before %s\n", claimed, plural,
                     static_cast<int>(inside), beyond);
    } else if (fileEnded) {
        appendFormat(out, "    the file ends after sector %d; the headers give %u sector%s\n", static_cast<int>(listed),
                     claimed, plural);
    } else if (full) {
        appendFormat(out, "    the listing stops after %d headers; the headers give %u sector%s\n",
                     static_cast<int>(listed), claimed, plural);
    } else if (at < end) {
        appendFormat(out, "    the headers give %u sector%s, but %lld more bytes follow before %s\n", claimed, plural,
                     static_cast<long long>(end - at), beyond);
    }

    // A search for a sector, unlike the listing, ends at the first header
    // that says so.
    for (std::int32_t i = 0; i < listed; ++i) {
        if (headers[i].endsSearch()) {
            appendFormat(out, "    a search ends at sector %d, whose header gives 0 sectors: no sector from there on "
                              "is found\n",
                         static_cast<int>(i + 1));
            break;
        }
    }
}

}  // namespace

void appendTrackListing(std::string& out, const DiskFacts& disk)
{
    out += "  sectors of each track present:\n";
    for (const TrackFacts& track : disk.tracks) {
        // The line stays open here; whichever case follows completes it.
        appendFormat(out, "  track %d at 0x%lX in the disk", static_cast<int>(track.track),
                     static_cast<unsigned long>(track.offset));
        if (track.outsideDisk) {
            out += ": starts outside the disk, not read\n";
            continue;
        }
        // A listing that a refused read cut short ends there, not at the
        // end of the file.
        if (track.headers.empty() && track.readError != 0) {
            appendFormat(out, ": the system refused a read of it: %s\n", refusalReason(track.readError).c_str());
            continue;
        }
        if (track.headers.empty()) {
            out += ": no sector header can be read\n";
            continue;
        }
        const auto listed = static_cast<int>(track.headers.size());
        appendFormat(out, ", %d sector%s:\n", listed, listed == 1 ? "" : "s");
        for (std::size_t i = 0; i < track.headers.size(); ++i) {
            appendSector(out, track.headers, i);
        }
        // The sectors read so far stay listed, but their counts go unchecked: appendSectorCount
        // does not look at readError and could take the short list for the end of the file.
        if (track.readError != 0) {
            appendFormat(out, "    the system refused a read after sector %d: %s\n", listed,
                         refusalReason(track.readError).c_str());
            continue;
        }
        // The list is not empty here, which appendSectorCount needs for its first and last header.
        appendSectorCount(out, disk, track);
    }
}
