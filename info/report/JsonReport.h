#pragma once

#include <string>

#include "info/report/Report.h"

// JSON Lines: one object per image on a line of its own, with every fact of
// the full report but the track listing, and one object with the reason for
// each image that cannot be read. The keys are listed in the README.
class JsonReport : public Report {
public:
    void image(const ImagePlace& place, D88Image& reader, std::uint8_t* buffer) override;
    void unreadable(const ImagePlace& place, const std::string& reason) override;

private:
    void beginObject(const ImagePlace& place);
    void endLine();

    // One line at a time, kept between images so that its space is reused.
    std::string line;
};
