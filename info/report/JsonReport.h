#pragma once

#include <string>

#include "info/facts/ImageFacts.h"
#include "info/report/Report.h"
#include "info/text/JsonWriter.h"

// JSON Lines: one object per image on a line of its own, with every fact of
// the full report, the track listing with tracks, and one object with the
// reason for each image that cannot be read. The keys are listed in
// info/README.md.
class JsonReport : public Report {
public:
    explicit JsonReport(bool tracks = false, bool hashes = false) : withTracks(tracks), withHashes(hashes) {}

    FactsWanted factsWanted() const override
    {
        FactsWanted wanted;
        wanted.listing = withTracks;
        wanted.cutHashes = true;
        wanted.fileHashes = withHashes;
        return wanted;
    }
    void image(const ImageFacts& facts) override;
    void unreadable(const ImagePlace& place, const std::string& reason) override;

private:
    bool withTracks;
    bool withHashes;
    // One line at a time, kept between images so that its space is reused.
    std::string line;
};

// Appends the line of an image, with each disk's track listing when tracks
// is given, or of one that cannot be read, with its newline.
void appendJsonLine(std::string& line, const ImageFacts& facts, bool tracks = false);
void appendJsonUnreadableLine(std::string& line, const ImagePlace& place, const std::string& reason);

// The names the JSON gives a disk's kind and a cut's state: "diskA",
// "diskB", "passedOver", "noBootSector"; "complete", "short", "notCut",
// "unread".
const char* kindName(DiskKind kind);
const char* cutStateName(CutState state);

// The members of the line's objects, each without its braces, for a reader
// that gives the same facts under the same names with some of its own (the
// page's disk map): an image's place (path, pathHex, member, memberHex); a
// disk's header, track table and kind, up to its bootProblem; a cut, with
// its flagged sectors; a track of the listing, without its sectors and
// duplicate identifications; and a sector's header.
void writePlaceMembers(JsonWriter& json, const ImagePlace& place);
void writeDiskMembers(JsonWriter& json, const DiskFacts& disk);
void writeCutMembers(JsonWriter& json, const CutFacts& cut);
void writeTrackMembers(JsonWriter& json, const TrackFacts& track);
void writeSectorMembers(JsonWriter& json, const SectorHeader& header);
