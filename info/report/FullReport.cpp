#include "info/report/FullReport.h"

#include <cstdio>

#include "info/facts/DiskFacts.h"
#include "info/facts/TrackTable.h"
#include "info/report/CutReport.h"
#include "info/report/Describe.h"
#include "info/report/TrackListing.h"
#include "info/text/OutputStream.h"

namespace {

// "0, 28-32": the present tracks of the current disk as ranges of track
// indexes.
std::string presentTracks(const D88Image& reader, std::int32_t tableLength, std::int32_t& count)
{
    std::string out;
    count = 0;
    for (std::int32_t t = 0; t < tableLength; ++t) {
        if (!trackPresent(reader, t, tableLength)) {
            continue;
        }
        std::int32_t last = t;
        while (trackPresent(reader, last + 1, tableLength)) {
            ++last;
        }
        count += last - t + 1;
        out += (out.empty() ? "" : ", ") + std::to_string(t);
        if (last > t) {
            out += "-" + std::to_string(last);
        }
        t = last;
    }
    return out;
}

void reportBootSector(const DiskFacts& disk)
{
    switch (disk.kind) {
    case DiskKind::diskA:
        standardOutput().print("  boot sector: first byte 0x%02X, Disk A: d88cut cuts its files\n", disk.bootByte);
        break;
    case DiskKind::diskB:
        standardOutput().print("  boot sector: first byte 0x%02X, Disk B: d88cut reports it and cuts nothing\n", disk.bootByte);
        break;
    case DiskKind::passedOver:
        standardOutput().print("  boot sector: first byte 0x%02X, not a Disk A or B: d88cut passes it over\n", disk.bootByte);
        break;
    case DiskKind::noBootSector:
        standardOutput().print("  boot sector: none readable, d88cut passes the disk over\n    %s\n", disk.bootProblem.c_str());
        break;
    }
}

void reportDisk(D88Image& reader, std::uint8_t* buffer, std::int32_t index, bool tracks)
{
    const DiskFacts disk = describeDisk(reader, index, buffer, true);
    standardOutput().print("\nDisk %d \"%s\"\n", static_cast<int>(index), printableName(disk.name).c_str());
    standardOutput().print("  offset %lu (0x%lX), %lu bytes, media type 0x%02X\n", static_cast<unsigned long>(disk.offset),
                static_cast<unsigned long>(disk.offset), static_cast<unsigned long>(disk.size), disk.mediaType);
    std::int32_t present = 0;
    const std::int32_t tableLength = trackTableLength(reader);
    const std::string which = presentTracks(reader, tableLength, present);
    if (present == 0) {
        standardOutput().write("  no tracks present\n");
    } else {
        standardOutput().print("  %d track%s present: %s\n", static_cast<int>(present), present == 1 ? "" : "s",
                    which.c_str());
    }
    if (tableLength < D88Image::trackCount) {
        const int last = D88Image::trackCount - 1;
        standardOutput().print("  track table: %d entries, ending where the first track starts (0x%lX); ",
                    static_cast<int>(tableLength), static_cast<unsigned long>(firstTrackStart(reader)));
        if (tableLength == last) {
            standardOutput().print("entry %d is not a track\n", last);
        } else {
            standardOutput().print("entries %d-%d are not tracks\n", static_cast<int>(tableLength), last);
        }
    }
    reportBootSector(disk);
    if (disk.kind == DiskKind::diskA) {
        reportCuts(disk);
    }
    if (tracks) {
        listTracks(reader);
    }
}

}  // namespace

void FullReport::image(const ImagePlace& place, D88Image& reader, std::uint8_t* buffer)
{
    if (!first) {
        standardOutput().write("\n");
    }
    first = false;
    const std::string shown = printablePlace(place);
    const std::int32_t count = reader.diskCount();
    if (count == 0) {
        standardOutput().print("%s: no disks (the file is shorter than a disk header)\n", shown.c_str());
    } else {
        standardOutput().print("%s: %d disk%s\n", shown.c_str(), static_cast<int>(count), count == 1 ? "" : "s");
    }
    if (count == D88Image::maxDisks) {
        standardOutput().print("(an image's directory holds at most %d disks; d88cut visits none after them)\n",
                    D88Image::maxDisks);
    }
    for (std::int32_t index = 0; index < count; ++index) {
        reportDisk(reader, buffer, index, withTracks);
    }
}

void FullReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    if (place.member || place.archive) {
        standardError().print("d88info: %s\n", archiveNote(place, reason).c_str());
        return;
    }
    // The message of a run on one image, which names no cause.
    standardError().print("d88info: cannot open the image '%s'\n", printablePath(place.path).c_str());
}
