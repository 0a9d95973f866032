#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "info/facts/ImageFacts.h"
#include "info/report/ReportText.h"
#include "info/walk/ReadingOutput.h"

// What a walk hands on, as lines: each image's place and its number of
// disks ("image set.zip (member a.d88): 1 disk"), each place that cannot be
// read with the note d88info gives it.
class LinesOutput final : public ReadingOutput {
public:
    FactsWanted factsWanted() const override { return {}; }
    void write(ReadingEvent&& event) override
    {
        switch (event.kind) {
        case ReadingEvent::Kind::image: {
            const ImageFacts& facts = event.facts;
            const std::size_t disks = facts.disks.size();
            lines.push_back(facts.readError != 0 ? refusedNote(facts.place, facts.readError)
                                                 : "image " + printablePlace(facts.place) + ": " +
                                                       std::to_string(disks) + (disks == 1 ? " disk" : " disks"));
            break;
        }
        case ReadingEvent::Kind::unreadable:
            lines.push_back(archiveNote(event.place, event.text));
            break;
        case ReadingEvent::Kind::moreFound:
            found += event.count;
            break;
        case ReadingEvent::Kind::note:
            lines.push_back(event.text);
            break;
        }
    }

    std::vector<std::string> lines;
    // The images more than one that the archives read held.
    std::int64_t found = 0;
};
