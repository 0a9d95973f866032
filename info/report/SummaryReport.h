#pragma once

#include <cstdint>
#include <string>

#include "info/facts/ImageFacts.h"
#include "info/report/Report.h"

// The images a summary has counted, for its last line.
struct SummaryCounts {
    std::int64_t images = 0;
    std::int64_t diskAComplete = 0;
    std::int64_t diskAIncomplete = 0;
    std::int64_t diskB = 0;
    std::int64_t unreadable = 0;
};

// One line per image, in a fixed layout so that the columns line up
// however many images follow: the number of disks (2 columns), what d88cut
// makes of each disk (a field as wide as two disks' entries), the disks'
// names (a field as wide as two names, in columns on a terminal), with the
// file's hashes its CRC-32 (8 columns), and the path last. A last line gives
// the totals.
class SummaryReport : public Report {
public:
    explicit SummaryReport(bool hashes = false, bool matches = false) : withHashes(hashes), withMatches(matches) {}

    // The summary shows no track.
    FactsWanted factsWanted() const override
    {
        FactsWanted wanted;
        wanted.trackTable = false;
        wanted.fileHashes = withHashes;
        return wanted;
    }
    void image(const ImageFacts& facts) override;
    void unreadable(const ImagePlace& place, const std::string& reason) override;
    void finish() override;

private:
    bool withHashes;
    bool withMatches;
    SummaryCounts counts;
};

// The line of an image, and of one that cannot be read, each counted in
// counts; the note on standard error for the latter, without "d88info: "
// and the newline; and the last line, of the totals.
std::string summaryLine(const ImageFacts& facts, SummaryCounts& counts);
std::string summaryUnreadableLine(const ImagePlace& place, SummaryCounts& counts, bool hashes = false,
                                  bool matches = false);
std::string summaryNote(const ImagePlace& place, const std::string& reason);
std::string summaryTotals(const SummaryCounts& counts);
