#include "info/report/SummaryReport.h"

#include <algorithm>
#include <string>

#include "info/report/ReportText.h"
#include "info/text/DisplayWidth.h"
#include "info/text/OutputStream.h"
#include "info/text/TerminalText.h"

namespace {

// Each disk's entry is padded to this width, and the field of entries to
// two of them, so that the paths line up; only an image of three disks or
// more pushes its path further.
constexpr std::size_t entryWidth = 11;
constexpr std::size_t fieldWidth = 2 * entryWidth + 1;

// The disks' names the same way, each cut to the columns of a name of 16
// characters of one column (a name of Shift_JIS is as wide as its bytes),
// a field as wide as two of them, measured in columns on a terminal.
constexpr std::size_t nameWidth = 16;
constexpr std::size_t namesWidth = 2 * nameWidth + 2;

// With lists of known dumps, the name they give the image, cut and padded
// to as many columns as a disk's name.
constexpr std::size_t matchWidth = nameWidth;

// "A 6/6", "A 4/6 1s 1n" (one short, one not cut), "B", "other" (passed
// over) or "no boot" (no readable boot sector). A Disk A's entry ends in
// '*' when a cut copies a sector with a status or a deleted-data mark.
std::string entryFor(const DiskFacts& disk, bool& complete)
{
    complete = false;
    switch (disk.kind) {
    case DiskKind::diskB:
        return "B";
    case DiskKind::passedOver:
        return "other";
    case DiskKind::noBootSector:
        return "no boot";
    case DiskKind::diskA:
        break;
    }
    int done = 0;
    int shortRuns = 0;
    int notCut = 0;
    for (std::int32_t i = 0; i < disk.cutCount; ++i) {
        switch (disk.cuts[i].state) {
        case CutState::complete:
            ++done;
            break;
        case CutState::shortRun:
            ++shortRuns;
            break;
        case CutState::notCut:
        case CutState::unread:
            ++notCut;
            break;
        }
    }
    complete = done == disk.cutCount;
    std::string text = "A " + std::to_string(done) + "/" + std::to_string(disk.cutCount);
    if (shortRuns > 0) {
        text += " " + std::to_string(shortRuns) + "s";
    }
    if (notCut > 0) {
        text += " " + std::to_string(notCut) + "n";
    }
    bool flagged = false;
    for (std::int32_t i = 0; i < disk.cutCount; ++i) {
        flagged = flagged || !disk.cuts[i].flagged.empty();
    }
    if (flagged) {
        text += "*";
    }
    return text;
}

// The name the lists give the image: the whole file's, else its first
// matched disk's; "-" for none.
std::string matchedName(const ImageMatches& matches)
{
    if (!matches.file.matches.empty()) {
        return cutToColumns(escapeControls(matches.file.matches.front().entry.name), matchWidth);
    }
    const auto disk = std::find_if(matches.disks.begin(), matches.disks.end(),
                                   [](const DatMatches& own) { return !own.matches.empty(); });
    return disk != matches.disks.end() ? cutToColumns(escapeControls(disk->matches.front().entry.name), matchWidth)
                                       : std::string("-");
}

void padTo(std::string& text, std::size_t width)
{
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
}

}  // namespace

std::string summaryLine(const ImageFacts& facts, SummaryCounts& counts)
{
    ++counts.images;
    const auto count = static_cast<std::int32_t>(facts.disks.size());
    std::string field;
    std::string names;
    for (std::int32_t index = 0; index < count; ++index) {
        const DiskFacts& disk = facts.disks[static_cast<std::size_t>(index)];
        bool complete = false;
        std::string entry = entryFor(disk, complete);
        if (disk.kind == DiskKind::diskA) {
            ++(complete ? counts.diskAComplete : counts.diskAIncomplete);
        } else if (disk.kind == DiskKind::diskB) {
            ++counts.diskB;
        }
        const std::string name = printableName(disk.name, nameWidth);
        if (index + 1 < count) {
            // An entry as wide as its field with the mark still keeps a
            // space before the next.
            padTo(entry, entryWidth + 1);
            if (entry.back() != ' ') {
                entry += ' ';
            }
            names += padToColumns(name, nameWidth + 2);
        } else {
            names += name;
        }
        field += entry;
    }
    if (count == 0) {
        field = "no disks";
    }
    padTo(field, fieldWidth);
    const std::size_t namesColumns = displayWidth(names);
    names.append(namesColumns < namesWidth ? namesWidth - namesColumns : 0, ' ');
    // The count right-aligned in two columns, as "%2d" would give it.
    std::string line = count < 10 ? " " : "";
    line += std::to_string(count);
    line += "  ";
    line += field;
    line += "  ";
    line += names;
    line += "  ";
    if (facts.crc32) {
        appendFormat(line, "%08lx  ", static_cast<unsigned long>(*facts.crc32));
    }
    if (facts.matches) {
        line += padToColumns(matchedName(*facts.matches), matchWidth) + "  ";
    }
    line += printablePlace(facts.place);
    line += '\n';
    return line;
}

std::string summaryUnreadableLine(const ImagePlace& place, SummaryCounts& counts, bool hashes, bool matches)
{
    ++counts.images;
    ++counts.unreadable;
    std::string field = "unreadable";
    padTo(field, fieldWidth);
    std::string line;
    const std::string matched = matches ? padToColumns("-", matchWidth) + "  " : std::string();
    appendFormat(line, " -  %s  %s  %s%s%s\n", field.c_str(), std::string(namesWidth, ' ').c_str(),
                 hashes ? "          " : "", matched.c_str(), printablePlace(place).c_str());
    return line;
}

std::string summaryNote(const ImagePlace& place, const std::string& reason)
{
    if (place.member || place.archive) {
        return archiveNote(place, reason);
    }
    return "cannot open the image '" + printablePlace(place) + "': " + reason;
}

std::string summaryTotals(const SummaryCounts& counts)
{
    std::string line;
    appendFormat(line, "%lld image%s: %lld Disk A with every cut complete, %lld Disk A with a cut short or not made, "
                       "%lld Disk B, %lld unreadable\n",
                 static_cast<long long>(counts.images), counts.images == 1 ? "" : "s",
                 static_cast<long long>(counts.diskAComplete), static_cast<long long>(counts.diskAIncomplete),
                 static_cast<long long>(counts.diskB), static_cast<long long>(counts.unreadable));
    return line;
}

// An image that the system would not let be read whole is an unreadable
// row, never a disk whose cuts came out short.
void SummaryReport::image(const ImageFacts& facts)
{
    if (facts.readError != 0) {
        standardOutput().write(summaryUnreadableLine(facts.place, counts, withHashes, withMatches));
        standardOutput().flush();
        standardError().write("d88info: " + refusedNote(facts.place, facts.readError) + "\n");
        return;
    }
    standardOutput().write(summaryLine(facts, counts));
}

void SummaryReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    standardOutput().write(summaryUnreadableLine(place, counts, withHashes, withMatches));
    standardOutput().flush();
    standardError().write("d88info: " + summaryNote(place, reason) + "\n");
}

void SummaryReport::finish() { standardOutput().write(summaryTotals(counts)); }
