#pragma once

#include <cstdint>
#include <string>

#include "info/report/Report.h"

// One line per image, in a fixed layout so that the columns line up
// however many images follow: the number of disks (2 columns), what d88cut
// makes of each disk (a field as wide as two disks' entries), the disks'
// names (a field as wide as two names, in columns on a terminal), and the
// path last. A last line gives the totals.
class SummaryReport : public Report {
public:
    void image(const ImagePlace& place, D88Image& reader, std::uint8_t* buffer) override;
    void unreadable(const ImagePlace& place, const std::string& reason) override;
    void finish() override;

private:
    std::int64_t images = 0;
    std::int64_t diskAComplete = 0;
    std::int64_t diskAIncomplete = 0;
    std::int64_t diskB = 0;
    std::int64_t unreadableImages = 0;
};
