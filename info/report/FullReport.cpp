#include "info/report/FullReport.h"

#include "info/report/ReportText.h"
#include "info/text/OutputStream.h"
#include "info/text/TerminalText.h"

namespace {

// "0, 28-32": the present tracks as ranges of track indexes.
std::string presentRanges(const DiskFacts& disk)
{
    std::string out;
    for (std::int32_t i = 0; i < disk.presentCount; ++i) {
        const std::int32_t first = disk.presentTracks[i];
        std::int32_t last = first;
        while (i + 1 < disk.presentCount && disk.presentTracks[i + 1] == last + 1) {
            ++last;
            ++i;
        }
        out += (out.empty() ? "" : ", ") + std::to_string(first);
        if (last > first) {
            out += "-" + std::to_string(last);
        }
    }
    return out;
}

void appendBootSector(std::string& out, const DiskFacts& disk)
{
    switch (disk.kind) {
    case DiskKind::diskA:
        appendFormat(out, "  boot sector: first byte 0x%02X, Disk A: d88cut cuts its files\n", disk.bootByte);
        break;
    case DiskKind::diskB:
        appendFormat(out, "  boot sector: first byte 0x%02X, Disk B: d88cut reports it and cuts nothing\n",
                     disk.bootByte);
        break;
    case DiskKind::passedOver:
        appendFormat(out, "  boot sector: first byte 0x%02X, not a Disk A or B: d88cut passes it over\n",
                     disk.bootByte);
        break;
    case DiskKind::noBootSector:
        appendFormat(out, "  boot sector: none readable, d88cut passes the disk over\n    %s\n",
                     stopReason(disk.boot, 1).c_str());
        break;
    }
}

// Each cut of a Disk A in the order d88cut makes them: complete, not cut
// because its first sector cannot be read, or where its run ends early and
// why.
void appendCuts(std::string& out, const DiskFacts& disk)
{
    out += "  cuts, in d88cut's order:\n";
    for (std::int32_t i = 0; i < disk.cutCount; ++i) {
        const CutFacts& facts = disk.cuts[i];
        const CutRequest& cut = facts.cut;
        appendFormat(out, "    %-7s track %d sector %-2d %5d bytes  ", cut.fileName, static_cast<int>(cut.track),
                     static_cast<int>(cut.r), static_cast<int>(cut.length));
        switch (facts.state) {
        case CutState::complete:
            out += "complete\n";
            break;
        case CutState::notCut:
            out += "not cut, first sector unreadable\n";
            appendFormat(out, "              %s\n", stopReason(facts.run, cut.n).c_str());
            appendFormat(out, "              d88cut writes no %s\n", cut.fileName);
            break;
        case CutState::shortRun:
            appendFormat(out, "ends early at track %d sector %d\n", static_cast<int>(facts.run.at.track),
                         static_cast<int>(facts.run.at.r));
            appendFormat(out, "              %s\n", stopReason(facts.run, cut.n).c_str());
            appendFormat(out, "              d88cut writes the %d bytes read, then %d zero bytes\n",
                         static_cast<int>(facts.run.count),
                         static_cast<int>(cut.skip + cut.length - facts.run.count));
            break;
        }
    }
}

void appendDisk(std::string& out, const DiskFacts& disk, bool tracks)
{
    appendFormat(out, "\nDisk %d \"%s\"\n", static_cast<int>(disk.index), printableName(disk.name).c_str());
    appendFormat(out, "  offset %lu (0x%lX), %lu bytes, media type 0x%02X\n", static_cast<unsigned long>(disk.offset),
                 static_cast<unsigned long>(disk.offset), static_cast<unsigned long>(disk.size), disk.mediaType);
    const std::int32_t present = disk.presentCount;
    if (present == 0) {
        out += "  no tracks present\n";
    } else {
        appendFormat(out, "  %d track%s present: %s\n", static_cast<int>(present), present == 1 ? "" : "s",
                     presentRanges(disk).c_str());
    }
    if (disk.tableLength < DiskHeader::trackCount) {
        const int last = DiskHeader::trackCount - 1;
        appendFormat(out, "  track table: %d entries, ending where the first track starts (0x%lX); ",
                     static_cast<int>(disk.tableLength), static_cast<unsigned long>(disk.firstTrackStart));
        if (disk.tableLength == last) {
            appendFormat(out, "entry %d is not a track\n", last);
        } else {
            appendFormat(out, "entries %d-%d are not tracks\n", static_cast<int>(disk.tableLength), last);
        }
    }
    appendBootSector(out, disk);
    if (disk.kind == DiskKind::diskA) {
        appendCuts(out, disk);
    }
    if (tracks) {
        appendTrackListing(out, disk);
    }
}

}  // namespace

std::string fullReportText(const ImageFacts& facts, bool tracks)
{
    std::string out;
    const std::string shown = printablePlace(facts.place);
    const auto count = static_cast<std::int32_t>(facts.disks.size());
    if (count == 0) {
        appendFormat(out, "%s: no disks (the file is shorter than a disk header)\n", shown.c_str());
    } else {
        appendFormat(out, "%s: %d disk%s\n", shown.c_str(), static_cast<int>(count), count == 1 ? "" : "s");
    }
    if (count == ImageFacts::maxDisks) {
        appendFormat(out, "(an image's directory holds at most %d disks; d88cut visits none after them)\n",
                     ImageFacts::maxDisks);
    }
    for (const DiskFacts& disk : facts.disks) {
        appendDisk(out, disk, tracks);
    }
    return out;
}

std::string fullReportNote(const ImagePlace& place, const std::string& reason)
{
    if (place.member || place.archive) {
        return archiveNote(place, reason);
    }
    // The message of a run on one image, which names no cause.
    return "cannot open the image '" + escapeControls(place.path) + "'";
}

void FullReport::image(const ImageFacts& facts)
{
    if (!first) {
        standardOutput().write("\n");
    }
    first = false;
    standardOutput().write(fullReportText(facts, withTracks));
}

void FullReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    standardError().write("d88info: " + fullReportNote(place, reason) + "\n");
}
