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
        // Every disk's verdict on a plain sector image takes its tracks'
        // sectors, listed or not.
        wanted.listing = true;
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

// What a reader of the line's objects adds to them (the page, for its disk
// map): each is called inside its object, after the line's own members.
class JsonAdditions {
public:
    virtual ~JsonAdditions() = default;
    virtual void disk(JsonWriter& json, const DiskFacts& disk) const = 0;
    virtual void cut(JsonWriter& json, const CutFacts& cut) const = 0;
    virtual void sector(JsonWriter& json, const SectorHeader& header) const = 0;
};

// The pieces of the line, for a reader that gives the same facts under the
// same names: the members of an image's place (path, pathHex, member,
// memberHex), and a disk's object, with its track listing when listTracks
// is given and with the additions' members when there are any.
void writePlaceMembers(JsonWriter& json, const ImagePlace& place);
void writeJsonDisk(JsonWriter& json, const DiskFacts& disk, bool listTracks,
                   const JsonAdditions* additions = nullptr);
