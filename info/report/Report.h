#pragma once

#include <cstdint>
#include <string>

#include "d88/D88Image.h"
#include "info/facts/ImagePlace.h"

// One way of telling what the images of a run hold: the full report, the
// one-line summary or JSON Lines. It is given the images in walk order.
class Report {
public:
    Report() = default;
    virtual ~Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // An image that reader has open; buffer takes its sector reads
    // (transferBufferSize bytes). The report may select its disks.
    virtual void image(const ImagePlace& place, D88Image& reader, std::uint8_t* buffer) = 0;
    // A path or member that was to be read as an image and cannot be, or an
    // archive whose directory cannot be read, and why.
    virtual void unreadable(const ImagePlace& place, const std::string& reason) = 0;
    // After the last image.
    virtual void finish() {}
};
