#pragma once

#include <cstdint>
#include <string>

#include "info/facts/ImageFacts.h"

// Where the reading of the files a walk hands on goes, in walk order: each
// image's facts, each place that cannot be read and why, the images more
// that an archive holds, and the walk's own notes. One ReportWriter writes
// them to the report and the progress line; a worker of a parallel walk
// keeps what its file gave, for the writer to write in its turn.
class ReadingOutput {
public:
    ReadingOutput() = default;
    virtual ~ReadingOutput() = default;
    ReadingOutput(const ReadingOutput&) = delete;
    ReadingOutput& operator=(const ReadingOutput&) = delete;

    // The facts the report shows beyond each disk's header, kind and cuts.
    virtual FactsWanted factsWanted() const = 0;
    virtual void image(ImageFacts&& facts) = 0;
    virtual void unreadable(const ImagePlace& place, const std::string& reason) = 0;
    // An archive, counted as one image found, holds count images more (or
    // one fewer, when it holds none).
    virtual void addFound(std::int64_t count) = 0;
    // A note of the walk's own on standard error: a folder that cannot be
    // read, a file passed by.
    virtual void note(const std::string& text) = 0;
    // Whether the image at place is read: asked once of each image, in
    // order, before it is read, so that a reader that shows one image of an
    // archive (the page, a sector of it) passes the others by unread.
    virtual bool wanted(const ImagePlace& place)
    {
        (void)place;
        return true;
    }
};
