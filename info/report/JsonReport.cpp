#include "info/report/JsonReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "info/facts/DiskFacts.h"
#include "info/facts/TrackTable.h"
#include "info/text/DiskNameText.h"
#include "info/text/JsonText.h"
#include "info/text/OutputStream.h"
#include "info/walk/FileSystem.h"

namespace {

// Printable ASCII only (0x20 to 0x7E): a name a script can take as it stands.
bool isPrintableAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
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

void appendCut(std::string& out, const CutOutcome& outcome)
{
    const CutRequest& cut = outcome.cut;
    out += '{';
    appendText(out, "file", cut.fileName);
    out += ',';
    appendNumber(out, "track", cut.track);
    out += ',';
    appendNumber(out, "sector", cut.r);
    out += ',';
    appendNumber(out, "length", cut.length);
    out += ',';
    appendText(out, "state", stateName(outcome.state));
    out += ',';
    appendNumber(out, "bytesRead", outcome.completed);
    if (outcome.state != CutState::complete) {
        out += ',';
        appendKey(out, "stop");
        out += '{';
        appendNumber(out, "track", outcome.stop.track);
        out += ',';
        appendNumber(out, "c", outcome.stop.c);
        out += ',';
        appendNumber(out, "h", outcome.stop.h);
        out += ',';
        appendNumber(out, "r", outcome.stop.r);
        out += "},";
        appendText(out, "problem", outcome.problem);
    }
    out += '}';
}

void appendDisk(std::string& out, const D88Image& reader, const DiskFacts& disk)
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
    bool first = true;
    const std::int32_t tableLength = trackTableLength(reader);
    for (std::int32_t t = 0; t < tableLength; ++t) {
        if (trackPresent(reader, t, tableLength)) {
            out += first ? "" : ",";
            out += std::to_string(t);
            first = false;
        }
    }
    out += "],";
    appendKey(out, "bootByte");
    out += disk.kind == DiskKind::noBootSector ? "null" : std::to_string(disk.bootByte);
    out += ',';
    appendText(out, "kind", kindName(disk.kind));
    if (disk.kind == DiskKind::noBootSector) {
        out += ',';
        appendText(out, "bootProblem", disk.bootProblem);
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

}  // namespace

void JsonReport::beginObject(const ImagePlace& place)
{
    const std::string& path = place.path;
    line.clear();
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

void JsonReport::endLine()
{
    line += "}\n";
    standardOutput().write(line);
}

void JsonReport::image(const ImagePlace& place, D88Image& reader, std::uint8_t* buffer)
{
    beginObject(place);
    line += ',';
    appendKey(line, "size");
    if (place.member) {
        line += std::to_string(place.memberSize);
    } else {
        std::error_code error;
        std::filesystem::path native;
        const bool named = nativePath(place.path, native);
        const std::uintmax_t size = named ? std::filesystem::file_size(native, error) : 0;
        line += !named || error ? "null" : std::to_string(size);
    }
    line += ',';
    appendKey(line, "disks");
    line += '[';
    const std::int32_t count = reader.diskCount();
    for (std::int32_t index = 0; index < count; ++index) {
        line += index == 0 ? "" : ",";
        appendDisk(line, reader, describeDisk(reader, index, buffer, true));
    }
    line += ']';
    endLine();
}

void JsonReport::unreadable(const ImagePlace& place, const std::string& reason)
{
    beginObject(place);
    line += ',';
    appendText(line, "reason", reason);
    endLine();
}
