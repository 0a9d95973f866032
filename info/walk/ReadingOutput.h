#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "info/facts/ImageFacts.h"

// One thing the reading of a file gave, in the order it gave them: an
// image's facts, a place that cannot be read and why, the images more that
// an archive holds, or a note of the walk's own. A worker of a parallel
// walk keeps them as they come, and the writer writes them in their turn.
class ReadingEvent {
public:
    enum class Kind { image, unreadable, moreFound, note };

    static ReadingEvent image(ImageFacts&& facts)
    {
        ReadingEvent event(Kind::image);
        event.facts = std::move(facts);
        return event;
    }
    // A path or member that was to be read as an image and cannot be, or an
    // archive whose directory cannot be read.
    static ReadingEvent unreadable(const ImagePlace& place, const std::string& reason)
    {
        ReadingEvent event(Kind::unreadable);
        event.place = place;
        event.text = reason;
        return event;
    }
    // An archive, counted as one image found, holds count images more (or
    // one fewer, when it holds none).
    static ReadingEvent moreFound(std::int64_t count)
    {
        ReadingEvent event(Kind::moreFound);
        event.count = count;
        return event;
    }
    // A folder that cannot be read, a file passed by: the text after
    // "d88info: " on standard error.
    static ReadingEvent note(const std::string& text)
    {
        ReadingEvent event(Kind::note);
        event.text = text;
        return event;
    }

    Kind kind;
    // An image's facts, its place among them.
    ImageFacts facts;
    // The place that cannot be read.
    ImagePlace place;
    // Why the place cannot be read, or the note.
    std::string text;
    std::int64_t count = 0;

private:
    explicit ReadingEvent(Kind eventKind) : kind(eventKind) {}
};

// Where the reading of the files a walk hands on goes, in walk order. One
// ReportWriter writes each event to the report, the progress line or
// standard error; a worker of a parallel walk keeps what its file gave, for
// the writer to write in its turn.
class ReadingOutput {
public:
    ReadingOutput() = default;
    virtual ~ReadingOutput() = default;
    ReadingOutput(const ReadingOutput&) = delete;
    ReadingOutput& operator=(const ReadingOutput&) = delete;

    // The facts the report shows beyond each disk's header, kind and cuts.
    virtual FactsWanted factsWanted() const = 0;
    virtual void write(ReadingEvent&& event) = 0;
    // Whether the image at place is read: asked once of each image, in
    // order, before it is read, so that a reader that shows one image of an
    // archive (the page, a sector of it) passes the others by unread.
    virtual bool wanted(const ImagePlace& place)
    {
        (void)place;
        return true;
    }
};
