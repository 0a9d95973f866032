#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "d88/DiskHeader.h"
#include "d88/ReadOutcome.h"
#include "d88/SectorHeader.h"
#include "info/dat/DatMatches.h"
#include "info/facts/Sha1.h"
#include "info/text/MemberName.h"
#include "rules/CutRun.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"

// What d88info knows of an image, gathered in one pass through the reader
// as plain values; the reports only format them.

// Where an image is: a file, or a member of an archive file; or, for a
// report that it cannot be read, an archive whose directory cannot be.
struct ImagePlace {
    // The image's file, or the archive that holds it: the bytes the user
    // gave, the names found joined to them.
    std::string path;
    bool archive = false;
    // The member that is the image, with the size its directory gives.
    std::optional<MemberName> member;
    std::uint64_t memberSize = 0;
};

// A sector a cut copied that is not plain (SectorHeader::flagged): its
// track index and its header as the run found it.
struct FlaggedSector {
    std::int32_t track = 0;
    SectorHeader header;
};

// Where a sector lies in the track listing: its track index, and the index
// of its header in that track's headers.
struct ListedSector {
    std::int32_t track = 0;
    std::int32_t index = 0;
};

// One cut of a Disk A as d88cut would make it on this disk: the run read
// with the very call d88cut's cutFile makes.
struct CutFacts {
    CutRequest cut = {};
    CutState state = CutState::complete;
    // run.count is the bytes the run delivered; unless complete, run says
    // which sector stopped it and why.
    ReadOutcome run;
    // The sectors the run copied whole that carry a status or a
    // deleted-data mark, in run order.
    std::vector<FlaggedSector> flagged;
    // With the listing: where each sector the run copied whole lies in it,
    // in run order. A search takes the first header of its track with the
    // identification it looks for, and so does this; a sector whose header
    // lies past the listing's end is left out.
    std::vector<ListedSector> copied;
    // When asked for and the cut is made: the SHA-1 of the very bytes
    // d88cut writes, zeros where the run ended early; and those bytes.
    std::optional<Sha1::Digest> sha1;
    std::vector<std::uint8_t> written;
};

// An identification that two headers or more of a track carry: a search
// finds only the first.
struct DuplicateId {
    std::uint8_t c = 0;
    std::uint8_t h = 0;
    std::uint8_t r = 0;
    std::uint8_t n = 0;
    std::int32_t count = 0;
};

// The marks on a disk's sectors, counted over the headers that lie in their
// tracks: every status value, the deleted-data marks, the densities.
struct SectorMarks {
    std::array<std::int32_t, 256> statusCounts = {};
    std::int32_t deleted = 0;
    std::int32_t singleDensity = 0;
    // Neither 0x00 (MFM) nor 0x40 (FM).
    std::int32_t otherDensity = 0;
};

// One present track's sectors, in track order as the reader lists them,
// for --tracks.
struct TrackFacts {
    // More headers than any real track holds; a listing that reaches this
    // many has run far past its track.
    static constexpr std::int32_t listCapacity = 256;

    std::int32_t track = 0;
    // Where it starts in the disk, and where the next higher track offset
    // or the disk's end comes.
    std::uint32_t offset = 0;
    std::uint32_t end = 0;
    // Past the disk's end: not read.
    bool outsideDisk = false;
    std::vector<SectorHeader> headers;
    // The system's reason (an errno value) when it refused a read of the
    // track, whose listing ends there; else 0.
    int readError = 0;
    // The identifications met more than once in headers, in the order each
    // is first met.
    std::vector<DuplicateId> duplicates;
};

// One disk of an image: its place and header, its track table, what d88cut
// makes of it and, for a Disk A, how each of its cuts goes.
// (clang-tidy reads the loop of the copy that the compiler writes for the
// array of cuts as a name of ours.)
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct DiskFacts {
    std::int32_t index = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    unsigned mediaType = 0;
    // The write-protect byte (any value but 0 protects) and the reserved
    // bytes before it, as the header holds them.
    unsigned writeProtect = 0;
    std::array<std::uint8_t, DiskHeader::reservedLength> reserved = {};
    char name[DiskHeader::nameLength + 1] = {};
    // Unless the track table was not wanted. Many writers end the table where
    // the first track starts (at 0x2A0 it leaves room for 160 entries), so
    // the entries from there hold track bytes: the reader, as d88cut, takes
    // all 164, but d88info shows only the tableLength entries before
    // firstTrackStart (the smallest offset among them, or the header's end
    // if that is smaller).
    std::int32_t tableLength = 0;
    std::uint32_t firstTrackStart = 0;
    // The entries of the table that hold a track, in track order.
    std::int32_t presentCount = 0;
    std::int32_t presentTracks[DiskHeader::trackCount] = {};
    DiskKind kind = DiskKind::noBootSector;
    // The boot sector's first byte, unless there is no readable boot
    // sector; then boot says why not.
    unsigned bootByte = 0;
    ReadOutcome boot;
    std::int32_t cutCount = 0;
    CutFacts cuts[maxDiskACuts];
    // Every present track's sectors and the marks on them, when the
    // listing is asked for (listed says it was).
    bool listed = false;
    std::vector<TrackFacts> tracks;
    SectorMarks marks;
    // With the file's hashes: the CRC-32 and SHA-1 of the disk's bytes, its
    // declared size from its offset or up to the end of the file when that
    // comes first.
    std::optional<std::uint32_t> crc32;
    std::optional<Sha1::Digest> sha1;
    // When asked for, and the write-protect byte is 0x00 or 0x10: the
    // hashes the same bytes give with that byte set the other way, as a
    // dump that differs only in its protection would give them.
    std::optional<std::uint32_t> otherProtectionCrc32;
    std::optional<Sha1::Digest> otherProtectionSha1;
};

// A sector asked for by its disk and its place in that disk's listing; and
// its header and the data the reader gives of it (read says how the read
// went: sectorMissing when the listing has no header there).
struct SectorChoice {
    std::int32_t disk = 0;
    ListedSector at;
};
struct ChosenSector {
    SectorChoice choice;
    SectorHeader header;
    ReadOutcome read;
    std::vector<std::uint8_t> bytes;
};

struct ImageFacts {
    ImagePlace place;
    // The size of the image's file or member, when it is known.
    std::optional<std::uint64_t> size;
    // The disks of the image's directory, in file order; an image holds at
    // most maxDisks, and d88cut visits none after them.
    static constexpr std::int32_t maxDisks = 64;
    std::vector<DiskFacts> disks;
    // When asked for: the CRC-32 and SHA-1 of the whole file or member,
    // unless a read of it was refused.
    std::optional<std::uint32_t> crc32;
    std::optional<Sha1::Digest> sha1;
    // The system's reason (an errno value) for a read of the image that it
    // refused, 0 when it refused none: the directory's, which ends the
    // disks there, and the first of all, which makes the image unreadable
    // (the facts each say where they ended: a boot sector, a cut, a track).
    int directoryError = 0;
    int readError = 0;
    // When lists of known dumps are given: what they say of the file and of
    // each disk.
    std::optional<ImageMatches> matches;
    // The sector asked for, when its disk is one of the image's.
    std::optional<ChosenSector> chosen;
};

// What is gathered beyond each disk's header, kind and cuts, so that no
// work is done for facts that nobody shows.
struct FactsWanted {
    bool trackTable = true;   // its length, first track and present tracks
    bool listing = false;     // every present track's sectors (reads the table too)
    bool cutHashes = false;   // each cut's SHA-1
    bool fileHashes = false;  // the file's and each disk's hashes (reads the whole file)
    bool cutBytes = false;    // the bytes each cut writes, for a reader that gives the files itself
    bool otherProtectionHashes = false;  // with the file's, each disk's with its write-protect byte set the other way
    std::optional<SectorChoice> sector;  // one sector's header and bytes, for a reader that shows them
};

class D88Image;

// The most sectors a run of transferBufferSize bytes reads whole, at the
// smallest size code.
constexpr std::int32_t maxRunSectors = transferBufferSize / SectorHeader::sizeOfCode(0);

// Reads every disk of the image that reader has open as d88cut's disk loop
// does, with the facts wanted besides. Every read lands in buffer
// (transferBufferSize bytes), each run's headers in copiedHeaders (room for
// maxRunSectors); directoryError is the reason open gave for a directory it
// could not read whole.
ImageFacts gatherImageFacts(D88Image& reader, std::uint8_t* buffer, SectorHeader* copiedHeaders,
                            ImagePlace place, const FactsWanted& wanted, int directoryError = 0);
