#include "info/report/JsonReport.h"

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
    out += '}';
}

void appendDisk(std::string& out, const DiskFacts& disk)
{
    out += '{';
    appendNumber(out, "index", disk.index);
    out += ',';
    appendNumber(out, "offset", disk.offset);
    out += ',';
    appendNumber(out, "size", disk.size);
    out += ',';
    appendNumber(out, "mediaType", disk.mediaType);
    out += ',';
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

void appendJsonLine(std::string& line, const ImageFacts& facts)
{
    beginObject(line, facts.place);
    line += ',';
    appendKey(line, "size");
    line += facts.size ? std::to_string(*facts.size) : "null";
    line += ',';
    appendKey(line, "disks");
    line += '[';
    for (std::size_t i = 0; i < facts.disks.size(); ++i) {
        line += i == 0 ? "" : ",";
        appendDisk(line, facts.disks[i]);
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
    appendJsonLine(line, facts);
    standardOutput().write(line);
}

void JsonReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    line.clear();
    appendJsonUnreadableLine(line, place, reason);
    standardOutput().write(line);
}
