/*
 * Turns the gathered facts of an image into the full text report and sends it to standard output,
 * with notes about unreadable images going to standard error. The helpers only read the facts and
 * append to one string, so the order of the calls is the order of the printed lines.
 * fullReportText writes the lines about the whole file and then calls appendDisk for each disk,
 * which in turn adds header, tracks, marks, boot sector and cuts. FullReport::image writes the
 * finished string in one piece and remembers in first whether an image has been printed yet, so
 * that a blank line parts one from the next.
 */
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
        // Relies on presentTracks being in ascending order. The inner loop moves i as well, so the
        // outer loop resumes after the range: for 0, 28, 29, 30, 31, 32 the first pass gives "0",
        // the second runs last up to 32 and gives "28-32". Two neighbours already make a range, as
        // in "3-4".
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
    // There is no default case, so a kind added to DiskKind prints no boot sector line until it
    // gets a case here.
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
        // bootByte holds nothing for this kind, so the reason in disk.boot is shown in its place.
        // A read the system refused is told apart from a sector that is merely missing or bad,
        // because d88cut reacts differently to the two.
        if (disk.boot.stop == ReadOutcome::Stop::readRefused) {
            appendFormat(out, "  boot sector: could not be read, d88cut says so and goes on\n    %s\n",
                         stopReason(disk.boot, 1).c_str());
        } else {
            appendFormat(out, "  boot sector: none readable, d88cut passes the disk over\n    %s\n",
                         stopReason(disk.boot, 1).c_str());
        }
        break;
    }
}

// The sectors of a cut that d88cut copies whatever their marks.
void appendFlagged(std::string& out, const CutFacts& facts)
{
    for (const FlaggedSector& sector : facts.flagged) {
        appendFormat(out, "              copies sector %d of track %d: %s\n", static_cast<int>(sector.header.r),
                     static_cast<int>(sector.track), sectorMarks(sector.header, false).c_str());
    }
}

// Each cut of a Disk A in the order d88cut makes them, with the first digits
// of the SHA-1 of what it writes: complete, not cut because its first sector
// cannot be read, or where its run ends early and why; and the sectors it
// copies that are not plain.
void appendCuts(std::string& out, const DiskFacts& disk)
{
    out += "  cuts, in d88cut's order:\n";
    for (std::int32_t i = 0; i < disk.cutCount; ++i) {
        const CutFacts& facts = disk.cuts[i];
        const CutRequest& cut = facts.cut;
        // The line is left open here: the hash column and then the state follow on it, so each
        // case of the switch below has to end it with a newline.
        appendFormat(out, "    %-7s track %d sector %-2d %5d bytes  ", cut.fileName, static_cast<int>(cut.track),
                     static_cast<int>(cut.r), static_cast<int>(cut.length));
        // A cut not made has no hash; its state still stands in its column.
        const std::string hash = facts.sha1 ? "sha1 " + hexDigits(*facts.sha1).substr(0, 12) : std::string();
        // The width fits "sha1 " and 12 digits, 5 + 12 = 17 characters. An empty hash is padded to
        // the same width, which keeps the states aligned.
        appendFormat(out, "%-17s  ", hash.c_str());
        switch (facts.state) {
        case CutState::complete:
            out += "complete\n";
            break;
        case CutState::notCut:
            out += "not cut, first sector unreadable\n";
            appendFormat(out, "              %s\n", stopReason(facts.run, cut.n).c_str());
            appendFormat(out, "              d88cut writes no %s\n", cut.fileName);
            break;
        case CutState::unread:
            out += "not cut, the image could not be read\n";
            appendFormat(out, "              %s\n", stopReason(facts.run, cut.n).c_str());
            appendFormat(out, "              d88cut writes no %s and keeps an older one\n", cut.fileName);
            break;
        case CutState::shortRun:
            appendFormat(out, "ends early at track %d sector %d\n", static_cast<int>(facts.run.at.track),
                         static_cast<int>(facts.run.at.r));
            appendFormat(out, "              %s\n", stopReason(facts.run, cut.n).c_str());
            // The zeros are what remains of skip plus length after the bytes the run delivered.
            // With a skip of 0, a length of 1024 and 768 bytes read, 256 zero bytes are reported.
            appendFormat(out, "              d88cut writes the %d bytes read, then %d zero bytes\n",
                         static_cast<int>(facts.run.count),
                         static_cast<int>(cut.skip + cut.length - facts.run.count));
            break;
        }
        // Called after every state, so a run that ended early still names the flagged sectors it
        // copied before it stopped.
        appendFlagged(out, facts);
    }
}

// "3 sectors with a data CRC error, 1 with a deleted-data mark": the
// disk's sectors that are not plain, by status value, then by mark and
// density; empty when every sector is plain.
std::string marksCounted(const SectorMarks& marks)
{
    std::string out;
    // Adds one count to the list, or nothing for a count of 0. Only the first entry carries the
    // noun, in the singular for 1: counts of 3 and 1 give "3 sectors ..., 1 ...". Whether an entry
    // is first is read from out before anything is appended.
    const auto add = [&out](std::int32_t count, const std::string& what) {
        if (count == 0) {
            return;
        }
        const bool first = out.empty();
        appendFormat(out, "%s%d%s %s", first ? "" : ", ", static_cast<int>(count),
                     !first ? "" : count == 1 ? " sector" : " sectors", what.c_str());
    };
    // Starts at 1 because status 0 is the plain one and is not reported.
    for (unsigned status = 1; status < marks.statusCounts.size(); ++status) {
        if (marks.statusCounts[status] != 0) {
            add(marks.statusCounts[status], statusCounted(status));
        }
    }
    add(marks.deleted, "with a deleted-data mark");
    add(marks.singleDensity, "of single density (FM)");
    add(marks.otherDensity, "with a density byte that is neither MFM nor FM");
    return out;
}

// The tracks that hold an identification twice or more: a search, and so
// d88cut, finds only the first.
void appendDuplicates(std::string& out, const DiskFacts& disk)
{
    // Collected apart from out, so that the heading is written only when at least one duplicate
    // was found. disk.tracks is filled only when the listing was gathered; without it this adds
    // nothing.
    std::string tracks;
    for (const TrackFacts& track : disk.tracks) {
        for (const DuplicateId& id : track.duplicates) {
            appendFormat(tracks, "%strack %d %s (%d times)", tracks.empty() ? "" : ", ", static_cast<int>(track.track),
                         identification(id.c, id.h, id.r, id.n).c_str(), static_cast<int>(id.count));
        }
    }
    if (!tracks.empty()) {
        appendFormat(out, "  the same ID more than once: %s; d88cut reads the first\n", tracks.c_str());
    }
}

// What the disk header holds besides its place and size: the media type
// named, write protection, reserved bytes that are not zero.
void appendHeader(std::string& out, const DiskFacts& disk)
{
    // The casts to unsigned long match %lu and %lX whatever type the platform uses for 32-bit
    // values.
    appendFormat(out, "  offset %lu (0x%lX), %lu bytes, media type 0x%02X (%s)",
                 static_cast<unsigned long>(disk.offset), static_cast<unsigned long>(disk.offset),
                 static_cast<unsigned long>(disk.size), disk.mediaType, mediaName(disk.mediaType));
    // Any byte but 0 protects the disk. 0x10 is the value shown without its number; another one,
    // say 0x01, is printed so that the reader sees it is unusual.
    if (disk.writeProtect == 0x10) {
        out += ", write-protected";
    } else if (disk.writeProtect != 0) {
        appendFormat(out, ", write-protected (byte 0x%02X)", disk.writeProtect);
    }
    out += "\n";
    bool reservedZero = true;
    for (const std::uint8_t byte : disk.reserved) {
        reservedZero = reservedZero && byte == 0;
    }
    // One byte that is not zero is enough to print them all, zeros included, so that each can be
    // matched to its offset in the header.
    if (!reservedZero) {
        out += "  reserved bytes 0x11-0x19 are not zero:";
        for (const std::uint8_t byte : disk.reserved) {
            appendFormat(out, " %02X", static_cast<unsigned>(byte));
        }
        out += "\n";
    }
    // The two hashes are optional on their own: SHA-1 may stand alone, while a CRC-32 without a
    // SHA-1 prints nothing.
    if (disk.crc32 && disk.sha1) {
        appendFormat(out, "  crc32 %08lx, sha1 %s\n", static_cast<unsigned long>(*disk.crc32),
                     hexDigits(*disk.sha1).c_str());
    } else if (disk.sha1) {
        appendFormat(out, "  sha1 %s\n", hexDigits(*disk.sha1).c_str());
    }
}

// Expects facts gathered with the track table. Without it presentCount and tableLength stay 0, and
// the text would claim that no tracks are present and that entries 0-163 are not tracks. matches
// is null when no lists of known dumps were given.
void appendDisk(std::string& out, const DiskFacts& disk, bool tracks, const ImageMatches* matches)
{
    appendFormat(out, "\nDisk %d \"%s\"\n", static_cast<int>(disk.index), printableName(disk.name).c_str());
    appendHeader(out, disk);
    if (matches != nullptr && static_cast<std::size_t>(disk.index) < matches->disks.size()) {
        const DatMatches& own = matches->disks[static_cast<std::size_t>(disk.index)];
        // When the disk matches nothing by itself but the whole file does, the line points to the
        // file's match instead of calling the disk unknown.
        const bool fileOnly = own.matches.empty() && !matches->file.matches.empty();
        appendFormat(out, "  software: %s\n",
                     fileOnly ? "in the lists as part of the whole file" : softwareText(own, disk.writeProtect).c_str());
    }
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
        // Picks singular or plural for the entries left over. A first track at 0x2A0 gives a
        // length of 160 and "entries 160-163"; a length of 163 leaves just "entry 163".
        if (disk.tableLength == last) {
            appendFormat(out, "entry %d is not a track\n", last);
        } else {
            appendFormat(out, "entries %d-%d are not tracks\n", static_cast<int>(disk.tableLength), last);
        }
    }
    // The marks are counted only with the listing, so a missing line here does not by itself mean
    // that every sector is plain.
    const std::string marks = marksCounted(disk.marks);
    if (!marks.empty()) {
        appendFormat(out, "  sector marks: %s\n", marks.c_str());
    }
    if (!tracks) {
        appendDuplicates(out, disk);
    }
    if (const std::optional<ConversionVerdict> verdict = judgeConversion(disk)) {
        appendFormat(out, "  conversion: %s\n", conversionText(*verdict).c_str());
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

// diskStarts, when given, receives the position in the text where each disk's part begins, which
// is the blank line before its title. Positions are appended to what the vector already holds, so
// it must come in empty if its indexes are to match those of the disks.
std::string fullReportText(const ImageFacts& facts, bool tracks, std::vector<std::size_t>* diskStarts)
{
    std::string out;
    const std::string shown = printablePlace(facts.place);
    const auto count = static_cast<std::int32_t>(facts.disks.size());
    // A refused directory read with no disks found adds no heading, so the returned text can be
    // empty.
    if (facts.directoryError != 0) {
        // What the refusal cut off is not said to be missing.
        if (count > 0) {
            appendFormat(out, "%s: %d disk%s, then the directory could not be read\n", shown.c_str(),
                         static_cast<int>(count), count == 1 ? "" : "s");
        }
    } else if (count == 0) {
        appendFormat(out, "%s: no disks (the file is shorter than a disk header)\n", shown.c_str());
    } else {
        appendFormat(out, "%s: %d disk%s\n", shown.c_str(), static_cast<int>(count), count == 1 ? "" : "s");
    }
    if (facts.crc32 && facts.sha1) {
        appendFormat(out, "  crc32 %08lx, sha1 %s\n", static_cast<unsigned long>(*facts.crc32),
                     hexDigits(*facts.sha1).c_str());
    }
    // The whole file is told apart from its disks only where it is more
    // than its one disk.
    const bool oneWholeDisk = count == 1 && facts.disks[0].offset == 0 && facts.size &&
                              std::uint64_t{facts.disks[0].size} >= *facts.size;
    // The disk counts as the whole file even when it declares more bytes than the file has, as in
    // a dump cut short. If the size is unknown it does not count, and the file's match is printed.
    if (facts.matches && !oneWholeDisk && !facts.matches->file.matches.empty()) {
        appendFormat(out, "  software (the whole file): %s\n",
                     softwareText(facts.matches->file, count > 0 ? facts.disks[0].writeProtect : 0).c_str());
    }
    // The facts stop at this limit, so the note also appears for an image with exactly 64 disks:
    // the count alone cannot tell whether more follow.
    if (count == ImageFacts::maxDisks) {
        appendFormat(out, "(an image's directory holds at most %d disks; d88cut visits none after them)\n",
                     ImageFacts::maxDisks);
    }
    for (const DiskFacts& disk : facts.disks) {
        if (diskStarts != nullptr) {
            diskStarts->push_back(out.size());
        }
        appendDisk(out, disk, tracks, facts.matches ? &*facts.matches : nullptr);
    }
    return out;
}

std::string fullReportNote(const ImagePlace& place, const std::string& reason)
{
    // Both are tested because an archive whose directory cannot be read has no member to name.
    if (place.member || place.archive) {
        return archiveNote(place, reason);
    }
    // The message of a run on one image, which names no cause.
    return "cannot open the image '" + escapeControls(place.path) + "'";
}

void FullReport::image(const ImageFacts& facts)
{
    const std::string text = fullReportText(facts, withTracks);
    // first changes only when something is written, so an image without text leaves no stray blank
    // line behind.
    if (!text.empty()) {
        if (!first) {
            standardOutput().write("\n");
        }
        first = false;
        standardOutput().write(text);
    }
    if (facts.readError != 0) {
        // Flushed first so that the note comes after the report it belongs to when both streams go
        // to the same terminal.
        standardOutput().flush();
        standardError().write("d88info: " + refusedNote(facts.place, facts.readError) + "\n");
    }
}

void FullReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    standardError().write("d88info: " + fullReportNote(place, reason) + "\n");
}
