/*
 * Turns the facts gathered about an image into JSON text, one object per line. The report's two
 * entry points clear the shared line buffer, have it filled by one of the two append functions,
 * and write it to standard output in one piece. The append functions put a JsonWriter on the
 * string and build the object from the small writers above them, disk by disk, down to cuts,
 * tracks and sectors. These helpers write into whatever object is open at the time, so the order
 * of begin, key, value and end calls is what keeps the output well formed.
 */
#include "info/report/JsonReport.h"

#include <cstdio>
#include <string_view>

#include "info/report/ReportText.h"
#include "info/text/DiskNameText.h"
#include "info/text/OutputStream.h"
#include "info/text/Utf8Char.h"

namespace {

// The returned words are values in the output, so changing one changes what readers of the JSON
// must look for. The last case breaks out to the final return, which gives the function a result
// on every path without a default label that would hide a newly added enumerator from compiler
// warnings.
const char* encodingName(DiskNameText::Reading reading)
{
    switch (reading) {
    case DiskNameText::Reading::ShiftJis:
        return "shift_jis";
    case DiskNameText::Reading::RawBytes:
        return "raw";
    case DiskNameText::Reading::PlainAscii:
        break;
    }
    return "ascii";
}

const char* kindName(DiskKind kind)
{
    switch (kind) {
    case DiskKind::diskA:
        return "diskA";
    case DiskKind::diskB:
        return "diskB";
    case DiskKind::passedOver:
        return "passedOver";
    case DiskKind::noBootSector:
        break;
    }
    return "noBootSector";
}

const char* cutStateName(CutState state)
{
    switch (state) {
    case CutState::shortRun:
        return "short";
    case CutState::notCut:
        return "notCut";
    case CutState::unread:
        return "unread";
    case CutState::complete:
        break;
    }
    return "complete";
}

void writeSha1(JsonWriter& json, const char* key, const Sha1::Digest& digest)
{
    json.key(key).text(hexDigits(digest));
}

// A CRC-32 as its eight hexadecimal digits, "3d5dcbe9".
void writeCrc32(JsonWriter& json, std::uint32_t crc)
{
    // Eight digits and the terminating zero fit with room to spare. The cast makes the argument
    // match %lx on platforms where a 32-bit integer is not an unsigned long.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(crc));
    json.key("crc32").text(digits);
}

// The deleted-data mark as a flag, and its byte beside it when it is
// neither 0 nor 0x10.
void writeDeleted(JsonWriter& json, const SectorHeader& header)
{
    json.key("deleted").boolean(header.hasDeletedMark());
    // A mark byte of 0x01 gives "deleted": true and "deletedMark": 1, while the usual 0x10 gives
    // the flag alone, so the extra key appears just for unusual bytes.
    if (header.hasDeletedMark() && header.deleted != SectorHeader::deletedMark) {
        json.key("deletedMark").number(header.deleted);
    }
}

void writeFlagged(JsonWriter& json, const FlaggedSector& sector)
{
    json.beginObject();
    json.key("track").number(sector.track);
    json.key("sector").number(sector.header.r);
    json.key("status").number(sector.header.status);
    // The number is written in any case, and the name is null when the status table has none: 0xE0
    // gives status 224 with "no address mark", 0x55 gives status 85 with null.
    const char* name = statusName(sector.header.status);
    if (name != nullptr) {
        json.key("statusName").text(name);
    } else {
        json.key("statusName").null();
    }
    writeDeleted(json, sector.header);
    json.endObject();
}

// One cut is written as what was asked for, then what came of it. The request's members and
// "state" are there for every cut. The hash, the stop and the flagged sectors appear just when
// there is something to tell, so a reader must treat those keys as optional.
void writeCut(JsonWriter& json, const CutFacts& facts, const JsonAdditions* additions)
{
    const CutRequest& cut = facts.cut;
    json.beginObject();
    json.key("file").text(cut.fileName);
    json.key("track").number(cut.track);
    json.key("sector").number(cut.r);
    json.key("length").number(cut.length);
    json.key("state").text(cutStateName(facts.state));
    json.key("bytesRead").number(facts.run.count);
    if (facts.sha1) {
        writeSha1(json, "sha1", *facts.sha1);
    }
    // A cut that is not complete also tells where reading stopped. The position has no size code
    // of its own here, so the one from the request goes to stopReason, which needs it to name the
    // sector.
    if (facts.state != CutState::complete) {
        const SectorPosition& stop = facts.run.at;
        json.key("stop").beginObject();
        json.key("track").number(stop.track);
        json.key("c").number(stop.c);
        json.key("h").number(stop.h);
        json.key("r").number(stop.r);
        json.endObject();
        json.key("problem").text(stopReason(facts.run, cut.n));
    }
    if (!facts.flagged.empty()) {
        json.key("flaggedSectors").beginArray();
        for (const FlaggedSector& sector : facts.flagged) {
            writeFlagged(json, sector);
        }
        json.endArray();
    }
    if (additions != nullptr) {
        additions->cut(json, facts);
    }
    json.endObject();
}

void writeSector(JsonWriter& json, const SectorHeader& header, const JsonAdditions* additions)
{
    json.beginObject();
    json.key("c").number(header.c);
    json.key("h").number(header.h);
    json.key("r").number(header.r);
    json.key("n").number(header.n);
    json.key("size").number(header.dataSize);
    // The value is a string for a known density and a number for any other byte, so a reader has
    // to accept both types under this one key.
    const char* density = densityName(header.density);
    if (density != nullptr) {
        json.key("density").text(density);
    } else {
        json.key("density").number(header.density);
    }
    writeDeleted(json, header);
    json.key("status").number(header.status);
    if (additions != nullptr) {
        additions->sector(json, header);
    }
    json.endObject();
}

void writeTrack(JsonWriter& json, const TrackFacts& track, const JsonAdditions* additions)
{
    json.beginObject();
    json.key("track").number(track.track);
    json.key("offset").number(track.offset);
    // Written just when true; a missing key means the track starts inside the disk. The two arrays
    // below are written even when empty.
    if (track.outsideDisk) {
        json.key("outsideDisk").boolean(true);
    }
    json.key("sectors").beginArray();
    for (const SectorHeader& header : track.headers) {
        writeSector(json, header, additions);
    }
    json.endArray();
    json.key("duplicateIds").beginArray();
    for (const DuplicateId& id : track.duplicates) {
        json.beginObject();
        json.key("c").number(id.c);
        json.key("h").number(id.h);
        json.key("r").number(id.r);
        json.key("n").number(id.n);
        json.key("count").number(id.count);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

}  // namespace

void writePlaceMembers(JsonWriter& json, const ImagePlace& place)
{
    json.key("path").text(place.path);
    // JSON text must be valid Unicode, but a path may hold any bytes. When it is not valid UTF-8,
    // the hexadecimal form keeps the exact bytes beside the text.
    if (!isValidUtf8(place.path)) {
        json.key("pathHex").hex(place.path);
    }
    if (place.member) {
        json.key("member").text(place.member->text);
        // The raw bytes are added as soon as either the stored name or its decoded text goes
        // beyond printable ASCII, because the decoded text alone may not tell which bytes the
        // archive holds.
        if (!isPrintableAscii(place.member->raw) || !isPrintableAscii(place.member->text)) {
            json.key("memberHex").hex(place.member->raw);
        }
    }
}

namespace {

// Keeps the key in the object even without a value, so that each list entry has the same set of
// members.
void textOrNull(JsonWriter& json, const char* key, const std::string& text)
{
    if (text.empty()) {
        json.key(key).null();
    } else {
        json.key(key).text(text);
    }
}

// Adds members to the object the caller has opened and leaves it open, as both callers put more
// after them: "differs" for a mismatch, "how" for a match.
void writeEntry(JsonWriter& json, const std::string& list, const DatEntry& entry)
{
    json.key("list").text(list);
    json.key("name").text(entry.name);
    textOrNull(json, "description", entry.description);
    textOrNull(json, "part", entry.part);
    textOrNull(json, "partId", entry.partId);
    textOrNull(json, "cloneOf", entry.cloneOf);
}

// What the lists say of a run of bytes: "match", the first entry it agrees
// with, or null; and where none, "mismatch", an entry that one hash finds
// and another denies, with the hashes that differ.
void writeMatches(JsonWriter& json, const DatMatches& matches)
{
    if (matches.matches.empty()) {
        json.key("match").null();
        // A disagreement is told just when nothing matched, and just the first one. If the size
        // and the CRC-32 agree but the SHA-1 does not, "differs" is ["sha1"]. With no disagreement
        // either, the null match stands alone.
        if (!matches.disagreements.empty()) {
            const DatDisagreement& near = matches.disagreements.front();
            json.key("mismatch").beginObject();
            writeEntry(json, near.list, near.entry);
            json.key("differs").beginArray();
            const std::pair<bool, const char*> hashes[] = {
                {near.size, "size"}, {near.crc32, "crc32"}, {near.sha1, "sha1"}};
            for (const auto& [differ, name] : hashes) {
                if (differ) {
                    json.text(name);
                }
            }
            json.endArray();
            json.endObject();
        }
        return;
    }
    const DatMatch& match = matches.matches.front();
    json.key("match").beginObject();
    writeEntry(json, match.list, match.entry);
    json.key("how").text(match.how == DatMatchHow::exact ? "exact" : "writeProtect");
    json.endObject();
}

// The verdict on a plain sector image: whether the disk is one, its
// geometry, and each loss by name.
void writeConversion(JsonWriter& json, const ConversionVerdict& verdict)
{
    json.key("conversion").beginObject();
    json.key("plain").boolean(verdict.plain());
    json.key("tracks").number(verdict.tracks);
    json.key("sectorsPerTrack").number(verdict.sectorsPerTrack);
    json.key("sectorSize").number(verdict.sectorSize);
    // Each loss is written whether true or false, unlike the optional keys elsewhere, so a new
    // flag in the verdict needs its own row here to reach the output.
    const std::pair<const char*, bool> losses[] = {
        {"fmSectors", verdict.fmSectors},       {"mixedSizes", verdict.mixedSizes},
        {"unevenTracks", verdict.unevenTracks}, {"crcErrors", verdict.crcErrors},
        {"otherErrors", verdict.otherErrors},   {"deletedMarks", verdict.deletedMarks},
        {"duplicateIds", verdict.duplicateIds}, {"missingTracks", verdict.missingTracks},
        {"sectorsPastEnd", verdict.sectorsPastEnd}, {"countDisagrees", verdict.countDisagrees},
    };
    for (const auto& [name, lost] : losses) {
        json.key(name).boolean(lost);
    }
    json.endObject();
}

}  // namespace

// Writes one complete disk object. Null pointers for the additions or the matches leave out their
// members: without matches there is no "match" key at all, which differs from a null match,
// meaning that lists were searched without success.
void writeJsonDisk(JsonWriter& json, const DiskFacts& disk, bool listTracks, const JsonAdditions* additions,
                   const DatMatches* matches)
{
    json.beginObject();
    json.key("index").number(disk.index);
    json.key("offset").number(disk.offset);
    json.key("size").number(disk.size);
    if (disk.crc32) {
        writeCrc32(json, *disk.crc32);
    }
    if (disk.sha1) {
        writeSha1(json, "sha1", *disk.sha1);
    }
    json.key("mediaType").number(disk.mediaType);
    json.key("media").text(mediaName(disk.mediaType));
    json.key("writeProtected").boolean(disk.writeProtect != 0);
    // Any nonzero byte counts as protected, but just an unusual one is shown. 0x10 gives
    // "writeProtected": true alone, and 0x01 adds "writeProtect": 1.
    if (disk.writeProtect != 0 && disk.writeProtect != 0x10) {
        json.key("writeProtect").number(disk.writeProtect);
    }
    // The reserved bytes are written just when at least one is not zero, and then all of them, so
    // that positions within the field are kept.
    bool reservedZero = true;
    for (const std::uint8_t byte : disk.reserved) {
        reservedZero = reservedZero && byte == 0;
    }
    if (!reservedZero) {
        json.key("reservedHex").hex(
            std::string_view(reinterpret_cast<const char*>(disk.reserved.data()), disk.reserved.size()));
    }
    // The name as read, its bytes beside it unless it is plain ASCII, and
    // how it was read: a name that is not code page 932 keeps its bytes.
    const std::string_view name = disk.name;
    const DiskNameText decoded = decodeDiskName(name);
    json.key("name").text(decoded.reading == DiskNameText::Reading::RawBytes ? name : decoded.text);
    if (decoded.reading != DiskNameText::Reading::PlainAscii) {
        json.key("nameHex").hex(name);
    }
    json.key("nameEncoding").text(encodingName(decoded.reading));
    json.key("tracks").beginArray();
    // The count, not the size of the table, bounds the loop; entries past it are not part of the
    // list.
    for (std::int32_t i = 0; i < disk.presentCount; ++i) {
        json.number(disk.presentTracks[i]);
    }
    json.endArray();
    // Null rather than 0, because 0 is a value the byte itself can have. The reason follows under
    // "bootProblem" further down.
    if (disk.kind == DiskKind::noBootSector) {
        json.key("bootByte").null();
    } else {
        json.key("bootByte").number(disk.bootByte);
    }
    json.key("kind").text(kindName(disk.kind));
    if (matches != nullptr) {
        writeMatches(json, *matches);
    }
    if (disk.kind == DiskKind::noBootSector) {
        // The 1 is the size code N that the reason shows for the boot sector, as in "no sector C 0
        // H 0 R 1 N 1 with data in track 0".
        json.key("bootProblem").text(stopReason(disk.boot, 1));
    }
    if (disk.kind == DiskKind::diskA) {
        json.key("cuts").beginArray();
        for (std::int32_t i = 0; i < disk.cutCount; ++i) {
            writeCut(json, disk.cuts[i], additions);
        }
        json.endArray();
    }
    // The verdict is optional; when there is none, the "conversion" key is left out instead of
    // being null.
    if (const std::optional<ConversionVerdict> verdict = judgeConversion(disk)) {
        writeConversion(json, *verdict);
    }
    if (listTracks) {
        json.key("trackSectors").beginArray();
        for (const TrackFacts& track : disk.tracks) {
            writeTrack(json, track, additions);
        }
        json.endArray();
    }
    // Comes last so that the added members follow the disk's own, as the interface promises, and
    // before the object is closed.
    if (additions != nullptr) {
        additions->disk(json, disk);
    }
    json.endObject();
}

// Adds to the end of the string and does not clear it, so a caller that reuses a buffer has to
// empty it first. "disks" is written even when there are none, which sets this line apart from
// that of an unreadable image.
void appendJsonLine(std::string& line, const ImageFacts& facts, bool tracks)
{
    JsonWriter json(line);
    json.beginObject();
    writePlaceMembers(json, facts.place);
    if (facts.size) {
        json.key("size").number(*facts.size);
    } else {
        json.key("size").null();
    }
    if (facts.readError != 0) {
        json.key("reason").text(refusalReason(facts.readError));
    }
    // Both hashes must be there for either to be written, so a reader finds the pair or neither.
    if (facts.crc32 && facts.sha1) {
        writeCrc32(json, *facts.crc32);
        writeSha1(json, "sha1", *facts.sha1);
    }
    if (facts.matches) {
        writeMatches(json, facts.matches->file);
    }
    json.key("disks").beginArray();
    for (std::size_t i = 0; i < facts.disks.size(); ++i) {
        // The list of disk matches may be shorter than the list of disks. Checking the index first
        // keeps the access in range, and a disk beyond it is written without a "match" key.
        const bool matched = facts.matches && i < facts.matches->disks.size();
        writeJsonDisk(json, facts.disks[i], tracks, nullptr, matched ? &facts.matches->disks[i] : nullptr);
    }
    json.endArray();
    json.endObject();
    line += '\n';
}

void appendJsonUnreadableLine(std::string& line, const ImagePlace& place, const std::string& reason)
{
    JsonWriter json(line);
    json.beginObject();
    writePlaceMembers(json, place);
    json.key("reason").text(reason);
    json.endObject();
    line += '\n';
}

void JsonReport::image(const ImageFacts& facts)
{
    line.clear();
    // An image of which nothing could be read is an unreadable one.
    if (facts.directoryError != 0 && facts.disks.empty()) {
        appendJsonUnreadableLine(line, facts.place, refusalReason(facts.directoryError));
    } else {
        appendJsonLine(line, facts, withTracks);
    }
    standardOutput().write(line);
}

void JsonReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    line.clear();
    appendJsonUnreadableLine(line, place, reason);
    standardOutput().write(line);
}
