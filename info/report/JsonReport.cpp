#include "info/report/JsonReport.h"

#include <cstdio>
#include <string_view>

#include "info/report/ReportText.h"
#include "info/text/DiskNameText.h"
#include "info/text/JsonText.h"
#include "info/text/OutputStream.h"
#include "info/text/Utf8Char.h"

namespace {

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

const char* stateName(CutState state)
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

void appendKey(std::string& out, const char* key)
{
    out += '"';
    out += key;
    out += "\":";
}

void appendNumber(std::string& out, const char* key, long long value)
{
    appendKey(out, key);
    out += std::to_string(value);
}

void appendText(std::string& out, const char* key, std::string_view text)
{
    appendKey(out, key);
    appendJsonString(out, text);
}

void appendBool(std::string& out, const char* key, bool value)
{
    appendKey(out, key);
    out += value ? "true" : "false";
}

void appendSha1(std::string& out, const char* key, const Sha1::Digest& digest)
{
    appendText(out, key, hexDigits(digest));
}

// The deleted-data mark as a flag, and its byte beside it when it is
// neither 0 nor 0x10.
void appendDeleted(std::string& out, const SectorHeader& header)
{
    appendBool(out, "deleted", header.hasDeletedMark());
    if (header.hasDeletedMark() && header.deleted != SectorHeader::deletedMark) {
        out += ',';
        appendNumber(out, "deletedMark", header.deleted);
    }
}

void appendFlagged(std::string& out, const FlaggedSector& sector)
{
    out += '{';
    appendNumber(out, "track", sector.track);
    out += ',';
    appendNumber(out, "sector", sector.header.r);
    out += ',';
    appendNumber(out, "status", sector.header.status);
    out += ',';
    appendKey(out, "statusName");
    const char* name = statusName(sector.header.status);
    if (name != nullptr) {
        appendJsonString(out, name);
    } else {
        out += "null";
    }
    out += ',';
    appendDeleted(out, sector.header);
    out += '}';
}

void appendCut(std::string& out, const CutFacts& facts)
{
    const CutRequest& cut = facts.cut;
    out += '{';
    appendText(out, "file", cut.fileName);
    out += ',';
    appendNumber(out, "track", cut.track);
    out += ',';
    appendNumber(out, "sector", cut.r);
    out += ',';
    appendNumber(out, "length", cut.length);
    out += ',';
    appendText(out, "state", stateName(facts.state));
    out += ',';
    appendNumber(out, "bytesRead", facts.run.count);
    if (facts.sha1) {
        out += ',';
        appendSha1(out, "sha1", *facts.sha1);
    }
    if (facts.state != CutState::complete) {
        const SectorPosition& stop = facts.run.at;
        out += ',';
        appendKey(out, "stop");
        out += '{';
        appendNumber(out, "track", stop.track);
        out += ',';
        appendNumber(out, "c", stop.c);
        out += ',';
        appendNumber(out, "h", stop.h);
        out += ',';
        appendNumber(out, "r", stop.r);
        out += "},";
        appendText(out, "problem", stopReason(facts.run, cut.n));
    }
    if (!facts.flagged.empty()) {
        out += ',';
        appendKey(out, "flaggedSectors");
        out += '[';
        for (std::size_t i = 0; i < facts.flagged.size(); ++i) {
            out += i == 0 ? "" : ",";
            appendFlagged(out, facts.flagged[i]);
        }
        out += ']';
    }
    out += '}';
}

void appendSector(std::string& out, const SectorHeader& header)
{
    out += '{';
    appendNumber(out, "c", header.c);
    out += ',';
    appendNumber(out, "h", header.h);
    out += ',';
    appendNumber(out, "r", header.r);
    out += ',';
    appendNumber(out, "n", header.n);
    out += ',';
    appendNumber(out, "size", header.dataSize);
    out += ',';
    appendKey(out, "density");
    const char* density = densityName(header.density);
    if (density != nullptr) {
        appendJsonString(out, density);
    } else {
        out += std::to_string(header.density);
    }
    out += ',';
    appendDeleted(out, header);
    out += ',';
    appendNumber(out, "status", header.status);
    out += '}';
}

void appendTrack(std::string& out, const TrackFacts& track)
{
    out += '{';
    appendNumber(out, "track", track.track);
    out += ',';
    appendNumber(out, "offset", track.offset);
    if (track.outsideDisk) {
        out += ',';
        appendBool(out, "outsideDisk", true);
    }
    out += ',';
    appendKey(out, "sectors");
    out += '[';
    for (std::size_t i = 0; i < track.headers.size(); ++i) {
        out += i == 0 ? "" : ",";
        appendSector(out, track.headers[i]);
    }
    out += "],";
    appendKey(out, "duplicateIds");
    out += '[';
    for (std::size_t i = 0; i < track.duplicates.size(); ++i) {
        const DuplicateId& id = track.duplicates[i];
        out += i == 0 ? "{" : ",{";
        appendNumber(out, "c", id.c);
        out += ',';
        appendNumber(out, "h", id.h);
        out += ',';
        appendNumber(out, "r", id.r);
        out += ',';
        appendNumber(out, "n", id.n);
        out += ',';
        appendNumber(out, "count", id.count);
        out += '}';
    }
    out += "]}";
}

void appendDisk(std::string& out, const DiskFacts& disk, bool listTracks)
{
    out += '{';
    appendNumber(out, "index", disk.index);
    out += ',';
    appendNumber(out, "offset", disk.offset);
    out += ',';
    appendNumber(out, "size", disk.size);
    out += ',';
    if (disk.sha1) {
        appendSha1(out, "sha1", *disk.sha1);
        out += ',';
    }
    appendNumber(out, "mediaType", disk.mediaType);
    out += ',';
    appendText(out, "media", mediaName(disk.mediaType));
    out += ',';
    appendBool(out, "writeProtected", disk.writeProtect != 0);
    out += ',';
    if (disk.writeProtect != 0 && disk.writeProtect != 0x10) {
        appendNumber(out, "writeProtect", disk.writeProtect);
        out += ',';
    }
    bool reservedZero = true;
    for (const std::uint8_t byte : disk.reserved) {
        reservedZero = reservedZero && byte == 0;
    }
    if (!reservedZero) {
        appendKey(out, "reservedHex");
        out += '"';
        appendHex(out, std::string_view(reinterpret_cast<const char*>(disk.reserved.data()), disk.reserved.size()));
        out += "\",";
    }
    // The name as read, its bytes beside it unless it is plain ASCII, and
    // how it was read: a name that is not code page 932 keeps its bytes.
    const std::string_view name = disk.name;
    const DiskNameText decoded = decodeDiskName(name);
    appendText(out, "name", decoded.reading == DiskNameText::Reading::RawBytes ? name : decoded.text);
    if (decoded.reading != DiskNameText::Reading::PlainAscii) {
        out += ',';
        appendKey(out, "nameHex");
        out += '"';
        appendHex(out, name);
        out += '"';
    }
    out += ',';
    appendText(out, "nameEncoding", encodingName(decoded.reading));
    out += ',';
    appendKey(out, "tracks");
    out += '[';
    for (std::int32_t i = 0; i < disk.presentCount; ++i) {
        out += i == 0 ? "" : ",";
        out += std::to_string(disk.presentTracks[i]);
    }
    out += "],";
    appendKey(out, "bootByte");
    out += disk.kind == DiskKind::noBootSector ? "null" : std::to_string(disk.bootByte);
    out += ',';
    appendText(out, "kind", kindName(disk.kind));
    if (disk.kind == DiskKind::noBootSector) {
        out += ',';
        appendText(out, "bootProblem", stopReason(disk.boot, 1));
    }
    if (disk.kind == DiskKind::diskA) {
        out += ',';
        appendKey(out, "cuts");
        out += '[';
        for (std::int32_t i = 0; i < disk.cutCount; ++i) {
            out += i == 0 ? "" : ",";
            appendCut(out, disk.cuts[i]);
        }
        out += ']';
    }
    if (listTracks) {
        out += ',';
        appendKey(out, "trackSectors");
        out += '[';
        for (std::size_t i = 0; i < disk.tracks.size(); ++i) {
            out += i == 0 ? "" : ",";
            appendTrack(out, disk.tracks[i]);
        }
        out += ']';
    }
    out += '}';
}

void beginObject(std::string& line, const ImagePlace& place)
{
    const std::string& path = place.path;
    line += '{';
    appendText(line, "path", path);
    if (!isValidUtf8(path)) {
        line += ',';
        appendKey(line, "pathHex");
        line += '"';
        appendHex(line, path);
        line += '"';
    }
    if (place.member) {
        line += ',';
        appendText(line, "member", place.member->text);
        if (!isPrintableAscii(place.member->raw) || !isPrintableAscii(place.member->text)) {
            line += ',';
            appendKey(line, "memberHex");
            line += '"';
            appendHex(line, place.member->raw);
            line += '"';
        }
    }
}

}  // namespace

void appendJsonLine(std::string& line, const ImageFacts& facts, bool tracks)
{
    beginObject(line, facts.place);
    line += ',';
    appendKey(line, "size");
    line += facts.size ? std::to_string(*facts.size) : "null";
    if (facts.readError != 0) {
        line += ',';
        appendText(line, "reason", refusalReason(facts.readError));
    }
    if (facts.crc32 && facts.sha1) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08lx", static_cast<unsigned long>(*facts.crc32));
        line += ',';
        appendText(line, "crc32", crc);
        line += ',';
        appendSha1(line, "sha1", *facts.sha1);
    }
    line += ',';
    appendKey(line, "disks");
    line += '[';
    for (std::size_t i = 0; i < facts.disks.size(); ++i) {
        line += i == 0 ? "" : ",";
        appendDisk(line, facts.disks[i], tracks);
    }
    line += "]}\n";
}

void appendJsonUnreadableLine(std::string& line, const ImagePlace& place, const std::string& reason)
{
    beginObject(line, place);
    line += ',';
    appendText(line, "reason", reason);
    line += "}\n";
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
