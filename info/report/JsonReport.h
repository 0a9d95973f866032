#pragma once

#include <string>

#include "info/facts/ImageFacts.h"
#include "info/report/Report.h"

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
