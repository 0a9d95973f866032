#include "info/report/SummaryReport.h"

#include <string>

#include "info/facts/DiskFacts.h"
#include "info/report/Describe.h"
#include "info/text/DisplayWidth.h"
#include "info/text/OutputStream.h"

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

// "A 6/6", "A 4/6 1s 1n" (one short, one not cut), "B", "other" (passed
// over) or "no boot" (no readable boot sector).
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
    return text;
}

void padTo(std::string& text, std::size_t width)
{
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
}

}  // namespace

void SummaryReport::image(const ImagePlace& place, D88Image& reader, std::uint8_t* buffer)
{
    ++images;
    const std::int32_t count = reader.diskCount();
    std::string field;
    std::string names;
    for (std::int32_t index = 0; index < count; ++index) {
        const DiskFacts disk = describeDisk(reader, index, buffer, false);
        bool complete = false;
        std::string entry = entryFor(disk, complete);
        if (disk.kind == DiskKind::diskA) {
            ++(complete ? diskAComplete : diskAIncomplete);
        } else if (disk.kind == DiskKind::diskB) {
            ++diskB;
        }
        const std::string name = printableName(disk.name, nameWidth);
        if (index + 1 < count) {
            padTo(entry, entryWidth + 1);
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
    line += printablePlace(place);
    line += '\n';
    standardOutput().write(line);
}

void SummaryReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    ++images;
    ++unreadableImages;
    std::string field = "unreadable";
    padTo(field, fieldWidth);
    const std::string shown = printablePlace(place);
    standardOutput().print(" -  %s  %s  %s\n", field.c_str(), std::string(namesWidth, ' ').c_str(), shown.c_str());
    standardOutput().flush();
    if (place.member || place.archive) {
        standardError().print("d88info: %s\n", archiveNote(place, reason).c_str());
    } else {
        standardError().print("d88info: cannot open the image '%s': %s\n", shown.c_str(), reason.c_str());
    }
}

void SummaryReport::finish()
{
    standardOutput().print("%lld image%s: %lld Disk A with every cut complete, %lld Disk A with a cut short or not made, "
                "%lld Disk B, %lld unreadable\n",
                static_cast<long long>(images), images == 1 ? "" : "s", static_cast<long long>(diskAComplete),
                static_cast<long long>(diskAIncomplete), static_cast<long long>(diskB),
                static_cast<long long>(unreadableImages));
}
