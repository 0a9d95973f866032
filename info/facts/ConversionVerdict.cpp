/*
 * Judges a disk by walking the sector headers listed for each track and gathering what it finds
 * into one verdict, where a flag once set stays set. The first sector size and the first track's
 * sector count are carried from track to track as the measure for the rest.
 */
#include "info/facts/ConversionVerdict.h"

namespace {

constexpr std::uint8_t idCrcError = 0xA0;
constexpr std::uint8_t dataCrcError = 0xB0;
constexpr std::uint8_t deletedStatus = 0x10;

// One track's sectors, as the verdict weighs them: only the headers that
// start inside the track are its own.
void weighTrack(const TrackFacts& track, ConversionVerdict& verdict, std::int32_t& sizeSeen, std::int32_t& countSeen)
{
    std::int64_t at = track.offset;
    std::int32_t inside = 0;
    for (const SectorHeader& header : track.headers) {
        // Headers lie in order, so once one starts at or past the end the rest do too. A sector
        // that starts inside but runs over the end still counts.
        if (at >= track.end) {
            verdict.sectorsPastEnd = true;
            break;
        }
        at += SectorHeader::size + header.dataSize;
        verdict.sectorsPastEnd = verdict.sectorsPastEnd || at > track.end;
        ++inside;
        verdict.fmSectors = verdict.fmSectors || header.density == SectorHeader::singleDensity;
        verdict.crcErrors = verdict.crcErrors || header.status == idCrcError || header.status == dataCrcError;
        verdict.deletedMarks = verdict.deletedMarks || header.hasDeletedMark() || header.status == deletedStatus;
        verdict.otherErrors = verdict.otherErrors || (header.status != SectorHeader::normalStatus &&
                                                      header.status != idCrcError && header.status != dataCrcError &&
                                                      header.status != deletedStatus);
        // Negative means no sector seen yet. Sizes of 256, 256 and 512 set it to 256, and the
        // third gives mixedSizes, even from another track.
        if (sizeSeen < 0) {
            sizeSeen = header.dataSize;
        }
        verdict.mixedSizes = verdict.mixedSizes || header.dataSize != sizeSeen;
    }
    // A second pass, as the count is known only after the first: 15 sectors inside whose headers
    // say 16 disagree.
    for (std::int32_t i = 0; i < inside; ++i) {
        verdict.countDisagrees = verdict.countDisagrees || track.headers[static_cast<std::size_t>(i)].sectorCount != inside;
    }
    if (countSeen < 0) {
        countSeen = inside;
    }
    verdict.unevenTracks = verdict.unevenTracks || inside != countSeen;
    verdict.duplicateIds = verdict.duplicateIds || !track.duplicates.empty();
}

}  // namespace

std::optional<ConversionVerdict> judgeConversion(const DiskFacts& disk)
{
    if (!disk.listed) {
        return std::nullopt;
    }
    ConversionVerdict verdict;
    std::int32_t sizeSeen = -1;
    std::int32_t countSeen = -1;
    for (const TrackFacts& track : disk.tracks) {
        if (track.outsideDisk || track.headers.empty()) {
            verdict.missingTracks = true;
            continue;
        }
        ++verdict.tracks;
        weighTrack(track, verdict, sizeSeen, countSeen);
    }
    // Every track index from the first present to the last holds a track.
    if (disk.presentCount > 0) {
        // presentTracks ascends, so a gap shows in the count: tracks 0, 1 and 3 span 4 indexes but
        // are 3.
        const std::int32_t first = disk.presentTracks[0];
        const std::int32_t last = disk.presentTracks[disk.presentCount - 1];
        verdict.missingTracks = verdict.missingTracks || last - first + 1 != disk.presentCount;
    }
    // These are the first weighed track's count and first sector's size, and hold for the whole
    // disk only while unevenTracks and mixedSizes are false.
    verdict.sectorsPerTrack = countSeen < 0 ? 0 : countSeen;
    verdict.sectorSize = sizeSeen < 0 ? 0 : sizeSeen;
    return verdict;
}
