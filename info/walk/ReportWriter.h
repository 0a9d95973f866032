#pragma once

#include <cstdint>
#include <string>

#include "info/dat/DatList.h"
#include "info/report/Report.h"
#include "info/text/Progress.h"
#include "info/walk/ReadingOutput.h"

// The one writer of a run: it hands each image's facts and each place that
// cannot be read to the report, writes the walk's notes, and counts the
// images done on the progress line, which it alone draws. Standard output
// is flushed before every line on standard error, so that each note keeps
// its place among the report's lines when both go to one file.
class ReportWriter : public ReadingOutput {
public:
    ReportWriter(Report& imageReport, Progress& walkProgress) : report(imageReport), progress(walkProgress) {}

    // Lists of known dumps that every image is matched against before it is
    // reported; the hashes they need are gathered with the facts.
    void matchAgainst(const std::vector<DatList>* known) { lists = known; }

    FactsWanted factsWanted() const override
    {
        FactsWanted wanted = report.factsWanted();
        if (lists != nullptr) {
            wanted.fileHashes = true;
            wanted.otherProtectionHashes = true;
        }
        return wanted;
    }
    void write(ReadingEvent&& event) override;

    // False once an image, member or archive could not be read.
    bool everyImageRead() const { return allRead; }

private:
    void image(ImageFacts& facts);
    void unreadable(const ImagePlace& place, const std::string& reason);
    void note(const std::string& text);

    Report& report;
    Progress& progress;
    const std::vector<DatList>* lists = nullptr;
    bool allRead = true;
};
