#pragma once

#include "info/report/Report.h"

// The report for reading: every disk of an image with its header, its boot
// sector and, for a Disk A, its cuts; with tracks, also every track's
// sectors. Several images follow each other, a blank line apart.
class FullReport : public Report {
public:
    explicit FullReport(bool tracks) : withTracks(tracks) {}

    void image(const ImagePlace& place, D88Image& reader, std::uint8_t* buffer) override;
    void unreadable(const ImagePlace& place, const std::string& reason) override;

private:
    bool withTracks;
    bool first = true;
};
