#include "info/walk/ReportWriter.h"

#include "info/dat/DatMatch.h"
#include "info/text/OutputStream.h"

void ReportWriter::write(ReadingEvent&& event)
{
    switch (event.kind) {
    case ReadingEvent::Kind::image:
        image(event.facts);
        break;
    case ReadingEvent::Kind::unreadable:
        unreadable(event.place, event.text);
        break;
    case ReadingEvent::Kind::moreFound:
        progress.addFound(event.count);
        break;
    case ReadingEvent::Kind::note:
        note(event.text);
        break;
    }
}

void ReportWriter::image(ImageFacts& facts)
{
    if (lists != nullptr) {
        facts.matches = matchImage(facts, *lists);
    }
    progress.beforeOutput();
    report.image(facts);
    progress.imageDone();
    // An image that a refused read cut short was not read.
    allRead = allRead && facts.readError == 0;
}

void ReportWriter::unreadable(const ImagePlace& place, const std::string& reason)
{
    progress.hide();
    // What went before stays before the note on standard error, also
    // when both streams go to one file.
    standardOutput().flush();
    report.unreadable(place, reason);
    progress.imageDone();
    allRead = false;
}

void ReportWriter::note(const std::string& text)
{
    progress.hide();
    standardOutput().flush();
    standardError().print("d88info: %s\n", text.c_str());
}
