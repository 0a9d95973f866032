#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "info/facts/ImageFacts.h"
#include "info/report/Report.h"

// The report for reading: every disk of an image with its header, its boot
// sector and, for a Disk A, its cuts; with tracks, also every track's
// sectors. Several images follow each other, a blank line apart.
class FullReport : public Report {
public:
    explicit FullReport(bool tracks, bool hashes = false) : withTracks(tracks), withHashes(hashes) {}

    // Every track's sectors are read for the counts of their marks, also
    // when they are not listed.
    FactsWanted factsWanted() const override
    {
        FactsWanted wanted;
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
    bool first = true;
};

// The full report's text of one image; with tracks, the facts hold the
// listing of every present track, which follows each disk. With diskStarts,
// where in the text each disk's part starts, for a reader that shows each
// disk's part beside its own things (the page).
std::string fullReportText(const ImageFacts& facts, bool tracks, std::vector<std::size_t>* diskStarts = nullptr);

// The --tracks listing of one disk: every present track's sectors, each
// with its data size, and in plain words what is unusual about them.
void appendTrackListing(std::string& out, const DiskFacts& disk);

// The note on standard error for a path, member or archive that cannot be
// read, without "d88info: " and the newline.
std::string fullReportNote(const ImagePlace& place, const std::string& reason);
