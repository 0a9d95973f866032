#pragma once

#include <string>

#include "info/facts/ImageFacts.h"
#include "info/report/Report.h"

// JSON Lines: one object per image on a line of its own, with every fact of
// the full report but the track listing, and one object with the reason for
// each image that cannot be read. The keys are listed in info/README.md.
class JsonReport : public Report {
public:
    void image(const ImageFacts& facts) override;
    void unreadable(const ImagePlace& place, const std::string& reason) override;

private:
    // One line at a time, kept between images so that its space is reused.
    std::string line;
};

// Appends the line of an image, or of one that cannot be read, with its
// newline.
void appendJsonLine(std::string& line, const ImageFacts& facts);
void appendJsonUnreadableLine(std::string& line, const ImagePlace& place, const std::string& reason);
