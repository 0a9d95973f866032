#pragma once

#include <string>

#include "info/facts/ImageFacts.h"

// One way of telling what the images of a run hold: the full report, the
// one-line summary or JSON Lines. It is given the images' facts in walk
// order, and formats them; it never reads an image itself.
class Report {
public:
    Report() = default;
    virtual ~Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Whether the report lists every present track's sectors.
    virtual bool listsTracks() const { return false; }
    // What the facts must hold for it.
    virtual FactOptions factsWanted() const
    {
        FactOptions options;
        options.listing = listsTracks();
        return options;
    }
    virtual void image(const ImageFacts& facts) = 0;
    // A path or member that was to be read as an image and cannot be, or an
    // archive whose directory cannot be read, and why.
    virtual void unreadable(const ImagePlace& place, const std::string& reason) = 0;
    // After the last image.
    virtual void finish() {}
};
