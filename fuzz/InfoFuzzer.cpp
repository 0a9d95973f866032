// The input bytes are a file named on d88info's command line, read from
// memory as d88info reads one (ImageReading's readNamed): told an image, a
// ZIP archive or an LZH archive by its bytes and its name (one of several,
// chosen by the input's last byte), and each member of an archive that is
// an image read as one. The fuzzer reads the input itself too, as an image
// and as both kinds of archive, each member on its own, so that every image
// d88info hands on is found among those bytes by its place and SHA-1; what
// d88info did not hand on as an image (the input when it is an archive, a
// member whose name says it is no image) is gathered by the fuzzer's own
// reader. An input whose archive has more than 16 members, or members that
// claim more than the input's largest size together, is not read by
// d88info's reading, whose every member would not be at hand: its first
// members are. Of each image d88info's facts are gathered, with and without
// the track listing, and formatted into every report, and every result is
// checked:
// - d88info's reading hands on the same places, and reasons for those that
//   cannot be read, when it reads the same bytes again, and counts as found
//   the images it hands on;
// - the facts are what a second reader on the same bytes gives when it makes
//   the same calls in another order: the boot sector's count and first byte,
//   each cut's count, each present track's headers; a read's stop is none
//   exactly when it delivered what it asked for;
// - gathering again gives the same reports, and the listing changes nothing
//   but the listing's own lines;
// - the JSON line is one line of strict JSON with the facts' values;
// - the summary line has its columns: the count, the entries, the names,
//   then the place as the line's tail;
// - every text is valid UTF-8 (all but the place, when the path or the
//   member's name is not) and holds no control character but its newlines.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/LzhArchive.h"
#include "archive/ZipArchive.h"
#include "d88/D88Image.h"
#include "d88/MemorySource.h"
#include "info/facts/ImageFacts.h"
#include "info/facts/Sha1.h"
#include "info/report/FullReport.h"
#include "info/report/JsonReport.h"
#include "info/report/ReportText.h"
#include "info/report/SummaryReport.h"
#include "info/text/DisplayWidth.h"
#include "info/text/JsonText.h"
#include "info/text/MemberName.h"
#include "info/text/Utf8Char.h"
#include "info/walk/ImageReading.h"
#include "info/walk/ReadingOutput.h"
#include "rules/CutTable.h"
#include "rules/Recognition.h"
#include "tests/support/JsonValue.h"

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "info fuzzer: %s\n", what);
        std::abort();
    }
}

// fuzz/run.sh's longest input: the largest seed, an archive of 65,537
// entries, is 3 MB.
constexpr std::size_t largestInput = std::size_t{3} << 20;
// The members read of one input claim no more than this together, so that
// every run stays short.
constexpr std::uint64_t largestImage = largestInput;
// Enough members to reach any field of a small archive.
constexpr std::size_t membersRead = 16;
// The listing of a track holds up to 256 headers, each a line of its own
// that is compared with all before it: the listing is gathered only while
// the image's present tracks are no more than two full disks' worth.
constexpr std::int32_t listedTracksAtMost = 2 * DiskHeader::trackCount;

// The paths an image is given, one chosen by the input's last byte: plain,
// with spaces, UTF-8, Shift_JIS (not UTF-8), with control characters of C0,
// DEL and C1 (as UTF-8 and as a raw byte), a line separator, bytes that are
// no UTF-8; and names of archives, which d88info tells as archives when
// their bytes do not say otherwise.
constexpr const char* paths[] = {
    "disk.d88",
    "some folder/Disk A.d88",
    "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88",
    "\x83\x66\x83\x42\x83\x58\x83\x4E.d88",
    "line\nbreak\r.d88",
    "esc\x1B[31m\t.d88",
    "del\x7F.d88",
    "next line \xC2\x85 and \x85.d88",
    "separator\xE2\x80\xA8.d88",
    "not utf-8 \xFF\xFE\xE3\x83.d88",
    "disks.zip",
    "\x83\x66 disks.LZH",
    "disks.lha",
};

// d88info's buffer for the facts' reads, and the second reader's.
std::uint8_t buffer[transferBufferSize];
std::uint8_t replayed[transferBufferSize];
std::vector<std::uint8_t> memberBytes;

// The code point of the valid UTF-8 sequence of length bytes at text.
char32_t codePointOf(std::string_view text, std::size_t length)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (length == 1) {
        return byte(0);
    }
    char32_t value = byte(0) & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (byte(i) & 0x3FU);
    }
    return value;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// Text on its way to a terminal: no control character but the newline; a
// byte that is no part of UTF-8 is allowed only where validUtf8 is false,
// and never one of 0x80 to 0x9F, which a terminal reading Latin-1 takes for
// a C1 control.
void requireTerminalText(std::string_view text, bool validUtf8, const char* what)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        const std::size_t length = utf8SequenceAt(rest);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(rest[0]);
            if (validUtf8 || (byte >= 0x80 && byte <= 0x9F)) {
                std::fprintf(stderr, "info fuzzer: %s: byte 0x%02X at %zu is not UTF-8\n", what,
                             static_cast<unsigned>(byte), i);
                std::abort();
            }
            ++i;
            continue;
        }
        const char32_t c = codePointOf(rest, length);
        if (c != '\n' && isControl(c)) {
            std::fprintf(stderr, "info fuzzer: %s: control character U+%04X at %zu\n", what,
                         static_cast<unsigned>(c), i);
            std::abort();
        }
        i += length;
    }
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A line as a finding shows it: its first bytes, since the line of an image
// of 64 disks runs to tens of thousands.
std::string shownLine(const std::string& line)
{
    constexpr std::size_t shownBytes = 2000;
    return line.size() <= shownBytes ? line : line.substr(0, shownBytes) + "...\n";
}

// One line: it ends in its newline and holds no other.
void requireOneLine(std::string_view line, const char* what)
{
    require(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1, what);
}

// Whether the place's own bytes are text: the reports give them back as
// they are, so only then is all of a report valid UTF-8.
bool placeIsUtf8(const ImagePlace& place)
{
    return isValidUtf8(place.path) && (!place.member || isValidUtf8(place.member->text));
}

void requirePlace(const ImagePlace& place, const std::string& shown)
{
    requireTerminalText(shown, placeIsUtf8(place), "the place as shown");
    require(shown.find('\n') == std::string::npos, "the place as shown holds a newline");
}

// A member's name is its bytes as they stand, or their reading as code page
// 932, which is UTF-8; a Unicode path field's name is the archive's word.
void requireMemberName(const MemberName& name, bool unicodePath)
{
    if (unicodePath) {
        return;
    }
    require(name.text == name.raw || isValidUtf8(name.text), "a member name read into text that is not UTF-8");
    require(!isPrintableAscii(name.raw) || name.text == name.raw, "a plain ASCII member name changed");
}

// ---- the facts against a second reader -------------------------------------

// The present tracks are the entries of the shown table that hold an
// offset; an entry is shown when it lies before the smallest offset of the
// entries before it (or the end of the disk header), which is the first
// track's start once the table ends.
void requireTrackTable(const D88Image& reader, const DiskFacts& disk)
{
    require(disk.tableLength >= 0 && disk.tableLength <= DiskHeader::trackCount, "a table length out of range");
    const auto entryAt = [](std::int32_t track) {
        return DiskHeader::trackTableAt + 4 * static_cast<std::uint32_t>(track);
    };
    std::uint32_t start = DiskHeader::size;
    std::int32_t present = 0;
    for (std::int32_t track = 0; track < disk.tableLength; ++track) {
        require(entryAt(track) < start, "a table entry shown past the first track's start");
        const auto offset = static_cast<std::uint32_t>(reader.trackOffsetAt(track));
        if (offset == 0) {
            continue;
        }
        start = std::min(start, offset);
        require(present < disk.presentCount && disk.presentTracks[present] == track,
                "the present tracks are not the table's entries with an offset");
        ++present;
    }
    require(present == disk.presentCount, "more present tracks than the table holds");
    require(disk.firstTrackStart == start, "the first track's start is not the smallest offset");
    require(disk.tableLength == DiskHeader::trackCount || entryAt(disk.tableLength) >= start,
            "the table ends before the first track's start");
}

void requireListing(D88Image& reader, const DiskFacts& disk)
{
    require(static_cast<std::int32_t>(disk.tracks.size()) == disk.presentCount, "a listing without every track");
    SectorHeader headers[TrackFacts::listCapacity];
    for (std::size_t i = 0; i < disk.tracks.size(); ++i) {
        const TrackFacts& track = disk.tracks[i];
        require(track.track == disk.presentTracks[i], "a listed track that is not the present one");
        require(track.offset == static_cast<std::uint32_t>(reader.trackOffsetAt(track.track)),
                "a listed track's offset");
        require(track.end == reader.trackEndOffset(track.offset), "a listed track's end");
        require(track.outsideDisk == (track.offset > disk.size), "a track outside the disk, or not");
        if (track.outsideDisk) {
            require(track.headers.empty(), "a track outside the disk with headers");
            continue;
        }
        const std::int32_t listed = reader.listSectorHeaders(track.track, headers, TrackFacts::listCapacity);
        require(listed == static_cast<std::int32_t>(track.headers.size()), "a track's listing has another count");
        for (std::int32_t k = 0; k < listed; ++k) {
            require(headers[k].sameAs(track.headers[static_cast<std::size_t>(k)]), "a track's listing differs");
        }
    }
}

void requireCuts(D88Image& reader, const DiskFacts& disk)
{
    if (disk.kind != DiskKind::diskA) {
        require(disk.cutCount == 0, "cuts on a disk that is no Disk A");
        return;
    }
    CutRequest cuts[maxDiskACuts];
    require(disk.cutCount == listDiskACuts(cuts), "not the cuts of a Disk A");
    // Last to first, so that the reader's remembered headers differ.
    for (std::int32_t i = disk.cutCount - 1; i >= 0; --i) {
        const CutFacts& facts = disk.cuts[i];
        const CutRequest& cut = cuts[i];
        require(std::strcmp(facts.cut.fileName, cut.fileName) == 0 && facts.cut.track == cut.track &&
                    facts.cut.c == cut.c && facts.cut.h == cut.h && facts.cut.r == cut.r && facts.cut.n == cut.n &&
                    facts.cut.skip == cut.skip && facts.cut.length == cut.length,
                "a cut that is not the table's");
        const std::int32_t wanted = cut.skip + cut.length;
        const std::int32_t count = reader.readRun(cut.track, cut.c, cut.h, cut.r, cut.n, replayed, wanted);
        require(facts.run.count == count, "a cut's count is not the second reader's");
        require((facts.run.stop == ReadOutcome::Stop::none) == (count == wanted),
                "a run stopped though it read all, or read short without a stop");
        const CutState state = count == wanted ? CutState::complete
                               : count == 0    ? CutState::notCut
                                               : CutState::shortRun;
        require(facts.state == state, "a cut's state is not its count's");
        require(count == wanted || count % SectorHeader::sizeOfCode(cut.n) == 0, "a run stopped inside a chunk");
        if (facts.run.stop != ReadOutcome::Stop::none) {
            require(facts.run.got < facts.run.wanted || facts.run.stop == ReadOutcome::Stop::sizeCode,
                    "a stopped run's sector gave all it was asked");
        }
    }
}

void requireBoot(D88Image& reader, const DiskFacts& disk)
{
    const std::int32_t count = reader.readSector(0, 0, 0, 1, 1, replayed, bootSectorSize);
    require(disk.boot.count == count, "the boot sector's count is not the second reader's");
    require((disk.boot.stop == ReadOutcome::Stop::none) == (count == bootSectorSize),
            "the boot read stopped though it read all, or read short without a stop");
    if (count == 0) {
        require(disk.kind == DiskKind::noBootSector, "a disk without a boot sector recognised");
        return;
    }
    require(disk.bootByte == replayed[0], "the boot sector's first byte is not the second reader's");
    const DiskKind kind = replayed[0] == diskABootByte   ? DiskKind::diskA
                          : replayed[0] == diskBBootByte ? DiskKind::diskB
                                                         : DiskKind::passedOver;
    require(disk.kind == kind, "a disk recognised as another kind");
}

// A fresh reader on the same bytes, each disk's calls made in another order
// than the gathering makes them: the listing first, the cuts last to first,
// the boot sector last.
void requireFactsOfReader(const std::uint8_t* bytes, std::size_t size, const ImageFacts& facts,
                          const ImageFacts* listed)
{
    MemorySource source(bytes, static_cast<std::int64_t>(size));
    const auto reader = std::make_unique<D88Image>();
    require(reader->open(source), "the second reader cannot open the bytes");
    require(reader->diskCount() == static_cast<std::int32_t>(facts.disks.size()), "the facts' number of disks");
    require(facts.disks.size() <= static_cast<std::size_t>(ImageFacts::maxDisks), "more disks than a directory holds");
    for (std::int32_t index = reader->diskCount() - 1; index >= 0; --index) {
        const DiskFacts& disk = facts.disks[static_cast<std::size_t>(index)];
        require(disk.index == index, "a disk's index");
        require(reader->selectDisk(index), "the second reader cannot select a disk");
        reader->setSectorRange(1, 16);
        require(disk.offset == static_cast<std::uint32_t>(reader->diskOffsetAt(index)), "a disk's offset");
        require(disk.size == static_cast<std::uint32_t>(reader->currentDiskSize()), "a disk's size");
        require(disk.mediaType == static_cast<unsigned>(reader->mediaType() & 0xFF), "a disk's media type");
        require(std::strncmp(disk.name, reader->diskName(), DiskHeader::nameLength) == 0, "a disk's name");
        require(disk.tracks.empty(), "a listing that was not asked for");
        requireTrackTable(*reader, disk);
        if (listed != nullptr) {
            requireListing(*reader, listed->disks[static_cast<std::size_t>(index)]);
        }
        requireCuts(*reader, disk);
        requireBoot(*reader, disk);
    }
}

// ---- the reports -------------------------------------------------------------

// "A 6/6", "A 4/6 1s 1n", "B", "other" or "no boot", from the cuts' states.
std::string entryOf(const DiskFacts& disk)
{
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
    const auto inState = [&disk](CutState state) {
        return std::count_if(disk.cuts, disk.cuts + disk.cutCount,
                             [state](const CutFacts& cut) { return cut.state == state; });
    };
    std::string entry = "A " + std::to_string(inState(CutState::complete)) + "/" + std::to_string(disk.cutCount);
    if (inState(CutState::shortRun) > 0) {
        entry += " " + std::to_string(inState(CutState::shortRun)) + "s";
    }
    if (inState(CutState::notCut) > 0) {
        entry += " " + std::to_string(inState(CutState::notCut)) + "n";
    }
    if (std::any_of(disk.cuts, disk.cuts + disk.cutCount, [](const CutFacts& cut) { return !cut.flagged.empty(); })) {
        entry += "*";
    }
    return entry;
}

std::string padded(std::string text, std::size_t width)
{
    text.append(text.size() < width ? width - text.size() : 0, ' ');
    return text;
}

// The count right-aligned in 2 columns, two spaces, the entries (each but
// the last padded to 12 and followed by a space at least, all to at least
// 23), two spaces, the names (each but the last cut to 16 columns and padded
// to 18, all to at least 34 columns), two spaces, with the file's hashes its
// CRC-32 and two spaces, the place, the newline.
std::string expectedSummaryLine(const ImageFacts& facts)
{
    const std::size_t count = facts.disks.size();
    std::string line = count < 10 ? " " + std::to_string(count) : std::to_string(count);
    std::string entries = count == 0 ? "no disks" : "";
    std::string names;
    for (std::size_t i = 0; i < count; ++i) {
        const DiskFacts& disk = facts.disks[i];
        const std::string entry = entryOf(disk);
        require(entry.size() <= 12, "an entry wider than its column and its mark");
        const std::string name = printableName(disk.name, 16);
        const std::size_t columns = displayWidth(name);
        require(columns <= 16, "a name wider than 16 columns");
        require(startsWith(printableName(disk.name), name), "a name cut is not the start of the name");
        if (i + 1 < count) {
            entries += padded(entry, 12) + (entry.size() >= 12 ? " " : "");
            names += name + std::string(18 - columns, ' ');
        } else {
            entries += entry;
            names += name;
        }
    }
    const std::size_t namesColumns = displayWidth(names);
    names.append(namesColumns < 34 ? 34 - namesColumns : 0, ' ');
    line += "  " + padded(entries, 23) + "  " + names + "  ";
    if (facts.crc32) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08lx  ", static_cast<unsigned long>(*facts.crc32));
        line += crc;
    }
    line += printablePlace(facts.place) + "\n";
    return line;
}

void requireSummary(const ImageFacts& facts, const std::string& line, const SummaryCounts& before,
                    const SummaryCounts& after)
{
    const std::string shown = printablePlace(facts.place);
    requireOneLine(line, "the summary line is not one line");
    require(endsWith(line, "  " + shown + "\n"), "the summary line does not end in its place");
    requireTerminalText(std::string_view(line).substr(0, line.size() - shown.size() - 1), true,
                        "the summary line before its place");
    if (line != expectedSummaryLine(facts)) {
        std::fprintf(stderr, "info fuzzer: summary line\n  got      '%s'  expected '%s'", line.c_str(),
                     expectedSummaryLine(facts).c_str());
        std::abort();
    }
    std::int64_t complete = 0;
    std::int64_t incomplete = 0;
    std::int64_t diskB = 0;
    for (const DiskFacts& disk : facts.disks) {
        if (disk.kind == DiskKind::diskA) {
            const bool all = std::all_of(disk.cuts, disk.cuts + disk.cutCount,
                                         [](const CutFacts& cut) { return cut.state == CutState::complete; });
            ++(all ? complete : incomplete);
        }
        diskB += disk.kind == DiskKind::diskB ? 1 : 0;
    }
    require(after.images == before.images + 1 && after.unreadable == before.unreadable &&
                after.diskAComplete == before.diskAComplete + complete &&
                after.diskAIncomplete == before.diskAIncomplete + incomplete && after.diskB == before.diskB + diskB,
            "the summary counted the image wrongly");
    const std::string totals = summaryTotals(after);
    requireOneLine(totals, "the totals are not one line");
    requireTerminalText(totals, true, "the totals");
}

JsonValue parsedLine(const std::string& line)
{
    requireOneLine(line, "the JSON line is not one line");
    requireTerminalText(line, true, "the JSON line");
    require(line.front() == '{', "the JSON line does not start with its object");
    try {
        JsonValue value = parseJson(line.substr(0, line.size() - 1));
        require(value.type == JsonValue::Type::object, "the JSON line is not an object");
        return value;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "info fuzzer: %s\n  in %s", error.what(), shownLine(line).c_str());
        std::abort();
    }
}

std::string hexOf(std::string_view bytes)
{
    std::string hex;
    appendHex(hex, bytes);
    return hex;
}

// The path as its text when that is UTF-8, else its bytes in hex beside
// it; the member's name, and its bytes beside it unless both are printable
// ASCII.
void requireJsonPlace(const JsonValue& value, const ImagePlace& place)
{
    if (isValidUtf8(place.path)) {
        require(value["path"].text == place.path && !value.has("pathHex"), "the JSON path");
    } else {
        require(value["pathHex"].text == hexOf(place.path), "the JSON path's bytes");
    }
    require(value.has("member") == place.member.has_value(), "a JSON member, or none");
    if (place.member) {
        const bool plain = isPrintableAscii(place.member->raw) && isPrintableAscii(place.member->text);
        require(!isValidUtf8(place.member->text) || value["member"].text == place.member->text, "the JSON member");
        require(value.has("memberHex") != plain, "the JSON member's bytes, or none");
        require(plain || value["memberHex"].text == hexOf(place.member->raw), "the JSON member's bytes");
    }
}

void requireJsonLine(const ImageFacts& facts, const std::string& line)
{
    try {
        const JsonValue value = parsedLine(line);
        requireJsonPlace(value, facts.place);
        require(facts.size ? value["size"].integer() == static_cast<long long>(*facts.size) : value["size"].isNull(),
                "the JSON size");
        const JsonValue& disks = value["disks"];
        require(disks.items.size() == facts.disks.size(), "the JSON's number of disks");
        for (std::size_t i = 0; i < facts.disks.size(); ++i) {
            const DiskFacts& disk = facts.disks[i];
            const JsonValue& shown = disks[i];
            require(shown["index"].integer() == disk.index && shown["offset"].integer() == disk.offset &&
                        shown["size"].integer() == disk.size && shown["mediaType"].integer() == disk.mediaType,
                    "a JSON disk's header");
            require(shown["tracks"].items.size() == static_cast<std::size_t>(disk.presentCount), "the JSON tracks");
            for (std::int32_t t = 0; t < disk.presentCount; ++t) {
                require(shown["tracks"][static_cast<std::size_t>(t)].integer() == disk.presentTracks[t],
                        "a JSON track");
            }
            require(disk.kind == DiskKind::noBootSector ? shown["bootByte"].isNull()
                                                        : shown["bootByte"].integer() == disk.bootByte,
                    "the JSON boot byte");
            require(shown.has("bootProblem") == (disk.kind == DiskKind::noBootSector), "the JSON boot problem");
            require(shown.has("cuts") == (disk.kind == DiskKind::diskA), "JSON cuts, or none");
            for (std::int32_t c = 0; c < disk.cutCount; ++c) {
                const CutFacts& cut = disk.cuts[c];
                const JsonValue& cutShown = shown["cuts"][static_cast<std::size_t>(c)];
                require(cutShown["file"].text == cut.cut.fileName && cutShown["bytesRead"].integer() == cut.run.count,
                        "a JSON cut");
                require(cutShown.has("stop") == (cut.state != CutState::complete), "a JSON cut's stop, or none");
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "info fuzzer: the JSON line lacks a value: %s\n  in %s", error.what(),
                     shownLine(line).c_str());
        std::abort();
    }
}

// The first line names the place and the number of disks; each disk
// follows in its own block, "Disk N" in order. The blocks are returned,
// the part before them first.
std::vector<std::string> fullReportBlocks(const ImageFacts& facts, const std::string& text)
{
    const std::string shown = printablePlace(facts.place);
    require(!text.empty() && text.back() == '\n', "the full report does not end its line");
    require(startsWith(text, shown + ": "), "the full report does not start with its place");
    requireTerminalText(std::string_view(text).substr(shown.size()), true, "the full report after its place");
    const std::size_t count = facts.disks.size();
    const std::string first = count == 0 ? "no disks" : std::to_string(count) + (count == 1 ? " disk\n" : " disks\n");
    require(startsWith(std::string_view(text).substr(shown.size() + 2), first), "the full report's number of disks");
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = text.find("\nDisk " + std::to_string(i) + " \"", starts.empty() ? 0 : starts.back() + 1);
        require(at != std::string::npos, "a disk without its block in the full report, in order");
        starts.push_back(at);
    }
    require(count == 0 || text.find("\nDisk ", starts.back() + 1) == std::string::npos,
            "a block of a disk that is not there");
    std::vector<std::string> blocks;
    std::size_t from = 0;
    for (const std::size_t at : starts) {
        blocks.push_back(text.substr(from, at - from));
        from = at;
    }
    blocks.push_back(text.substr(from));
    return blocks;
}

// The report with tracks is the one without, each disk's listing after its
// block.
void requireTrackReport(const ImageFacts& listed, const std::vector<std::string>& blocks, const std::string& text)
{
    // With the listing, which shows them, a disk's IDs met twice are not
    // said again in a line of their own.
    const auto withoutDuplicatesLine = [](std::string block) {
        const std::string start = "\n  the same ID more than once: ";
        const std::size_t at = block.find(start);
        if (at != std::string::npos) {
            block.erase(at + 1, block.find('\n', at + 1) - at);
        }
        return block;
    };
    std::string expected = blocks.front();
    for (std::size_t i = 0; i < listed.disks.size(); ++i) {
        expected += withoutDuplicatesLine(blocks[i + 1]);
        appendTrackListing(expected, listed.disks[i]);
    }
    require(text == expected, "the report with tracks is not the one without and the listings");
}

void requireUnreadable(const ImagePlace& place, const std::string& reason)
{
    const std::string shown = printablePlace(place);
    requirePlace(place, shown);
    SummaryCounts counts;
    const std::string line = summaryUnreadableLine(place, counts);
    require(counts.images == 1 && counts.unreadable == 1, "the summary did not count an unreadable image");
    require(line == " -  " + padded("unreadable", 23) + "  " + std::string(34, ' ') + "  " + shown + "\n",
            "the summary line of an unreadable image");
    std::string json;
    appendJsonUnreadableLine(json, place, reason);
    try {
        const JsonValue value = parsedLine(json);
        requireJsonPlace(value, place);
        require(value["reason"].text == reason, "the JSON reason");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "info fuzzer: the JSON line lacks a value: %s\n  in %s", error.what(),
                     shownLine(json).c_str());
        std::abort();
    }
    std::string note = place.member ? "cannot read the image '" : "cannot read the archive '";
    note += shown;
    note += "': ";
    note += reason;
    require(fullReportNote(place, reason) == note && summaryNote(place, reason) == note,
            "the note of an unreadable image or archive");
}

// ---- one image ------------------------------------------------------------------

// Every fact there is, the listing only when asked for.
FactsWanted everyFact(bool listing)
{
    FactsWanted wanted;
    wanted.listing = listing;
    wanted.cutHashes = true;
    wanted.fileHashes = true;
    return wanted;
}

bool listable(const ImageFacts& facts)
{
    const std::int32_t present = std::accumulate(facts.disks.begin(), facts.disks.end(), 0,
                                                 [](std::int32_t sum, const DiskFacts& disk) {
                                                     return sum + disk.presentCount;
                                                 });
    return present <= listedTracksAtMost;
}

bool samePlace(const ImagePlace& a, const ImagePlace& b)
{
    return a.path == b.path && a.archive == b.archive && a.member.has_value() == b.member.has_value() &&
           (!a.member || (a.member->raw == b.member->raw && a.member->text == b.member->text)) &&
           a.memberSize == b.memberSize;
}

// A JSON line without its disks' "conversion" objects, which hold no
// object of their own.
std::string withoutConversions(const std::string& line)
{
    static const std::string key = ",\"conversion\":{";
    std::string out;
    std::size_t at = 0;
    for (std::size_t found = line.find(key); found != std::string::npos; found = line.find(key, at)) {
        out.append(line, at, found - at);
        const std::size_t end = line.find('}', found + key.size());
        at = end == std::string::npos ? line.size() : end + 1;
    }
    out.append(line, at, std::string::npos);
    return out;
}


// An image's facts, gathered without the listing, with it (when listable)
// and again without.
struct Gathered {
    ImageFacts facts;
    const ImageFacts* listed = nullptr;
    ImageFacts again;
};

// Every check of one image's facts, whose bytes are at bytes and whose place
// is place.
void requireGathered(const std::uint8_t* bytes, std::size_t size, const ImagePlace& place, const Gathered& gathered)
{
    const ImageFacts& facts = gathered.facts;
    const ImageFacts* listed = gathered.listed;
    const ImageFacts& again = gathered.again;
    require(samePlace(facts.place, place), "the facts' place");
    require(facts.size == (place.member ? place.memberSize : size), "the facts' size");
    require(facts.sha1 == Sha1::of(bytes, size), "the facts' SHA-1 is not of the image's bytes");
    requireFactsOfReader(bytes, size, facts, listed);

    const std::string shown = printablePlace(place);
    requirePlace(place, shown);

    const std::string full = fullReportText(facts, false);
    require(fullReportText(again, false) == full, "the full report differs when gathered again");
    (void)fullReportBlocks(facts, full);
    if (listed != nullptr) {
        // The full report counts the marks of every track's sectors, so it
        // is made of facts with the listing, shown or not.
        const std::string listedFull = fullReportText(*listed, false);
        const std::vector<std::string> blocks = fullReportBlocks(*listed, listedFull);
        const std::string tracked = fullReportText(*listed, true);
        (void)fullReportBlocks(*listed, tracked);
        requireTrackReport(*listed, blocks, tracked);
    }

    SummaryCounts counts;
    const SummaryCounts before = counts;
    const std::string line = summaryLine(facts, counts);
    requireSummary(facts, line, before, counts);
    SummaryCounts ignored;
    require(summaryLine(again, ignored) == line, "the summary line differs when gathered again");

    std::string json;
    appendJsonLine(json, facts);
    requireJsonLine(facts, json);
    std::string json2;
    appendJsonLine(json2, again);
    require(json2 == json, "the JSON line differs when gathered again");
    if (listed != nullptr) {
        // The listing adds each disk's verdict on a plain sector image, and
        // nothing else.
        std::string json3;
        appendJsonLine(json3, *listed);
        require(withoutConversions(json3) == json, "the listing changed the JSON line");
    }
}

// The image gathered by the fuzzer's own reader, as d88info's facts reader
// gathers it.
void requireImage(D88Image& reader, const std::uint8_t* bytes, std::size_t size, const ImagePlace& place)
{
    static SectorHeader copiedHeaders[maxRunSectors];
    MemorySource source(bytes, static_cast<std::int64_t>(size));
    require(reader.open(source), "the reader cannot open bytes in memory");
    Gathered gathered;
    gathered.facts = gatherImageFacts(reader, buffer, copiedHeaders, place, everyFact(false));
    std::unique_ptr<ImageFacts> listed;
    if (listable(gathered.facts)) {
        listed = std::make_unique<ImageFacts>(gatherImageFacts(reader, buffer, copiedHeaders, place, everyFact(true)));
        gathered.listed = listed.get();
    }
    gathered.again = gatherImageFacts(reader, buffer, copiedHeaders, place, everyFact(false));
    (void)reader.open(nullptr);
    requireGathered(bytes, size, place, gathered);
}

// ---- the images the input can give ----------------------------------------------

// Bytes that d88info may read as an image: the input, or a member of the
// input read as an archive.
struct Candidate {
    ImagePlace place;
    const std::uint8_t* data = nullptr;
    std::vector<std::uint8_t> member;
    std::size_t size = 0;
    // A member's.
    Sha1::Digest sha1 = {};
    // Handed on by d88info's reading, and checked there.
    bool handed = false;

    const std::uint8_t* bytes() const { return place.member ? member.data() : data; }
};

// The members read, of both kinds of archive, and whether they are all the
// members there are.
struct AtHand {
    std::vector<Candidate> candidates;
    bool everyMember = true;
    std::uint64_t claimed = 0;

    // Whether a member that claims size bytes is read: none claims more
    // than largestImage, nor all of them together.
    bool take(std::uint64_t size)
    {
        if (size > largestImage || claimed + size > largestImage) {
            everyMember = false;
            return false;
        }
        claimed += size;
        return true;
    }

    void add(const ImagePlace& place, std::vector<std::uint8_t>& bytes)
    {
        Candidate candidate;
        candidate.place = place;
        candidate.member.swap(bytes);
        candidate.size = candidate.member.size();
        candidate.sha1 = Sha1::of(candidate.member.data(), candidate.size);
        candidates.push_back(std::move(candidate));
    }
};

// The input read as a ZIP archive, its first members. When they are all
// its members, each is read on an archive opened for it alone, so that no
// member read before takes the bytes it shares with another and every
// member that d88info's one open reads is here; else on the one open.
void addZipMembers(const std::uint8_t* data, std::size_t size, const std::string& path, AtHand& atHand)
{
    MemorySource archiveBytes(data, static_cast<std::int64_t>(size));
    ZipArchive zip;
    ImagePlace place;
    place.path = path;
    place.archive = true;
    const ArchiveStatus opened = zip.open(archiveBytes);
    if (opened != ArchiveStatus::ok) {
        requireUnreadable(place, zipStatusText(opened));
        return;
    }
    ZipMember member;
    for (std::size_t index = 0; zip.next(member); ++index) {
        if (index == membersRead) {
            atHand.everyMember = false;
            break;
        }
        place.member = readMemberName(member.rawName, member.utf8Flag, member.unicodePath);
        place.memberSize = member.uncompressedSize;
        requireMemberName(*place.member, member.unicodePath.has_value());
        if (!atHand.take(member.uncompressedSize)) {
            continue;
        }
        ArchiveStatus read = ArchiveStatus::ok;
        if (zip.memberCount() <= membersRead) {
            ZipArchive alone;
            require(alone.open(archiveBytes) == ArchiveStatus::ok, "an archive's directory reads once, not twice");
            ZipMember same;
            for (std::size_t skipped = 0; skipped <= index; ++skipped) {
                require(alone.next(same), "an archive's directory has fewer entries when read again");
            }
            read = alone.read(same, memberBytes);
        } else {
            read = zip.read(member, memberBytes);
        }
        if (read != ArchiveStatus::ok) {
            requireUnreadable(place, zipStatusText(read, member.method));
            continue;
        }
        atHand.add(place, memberBytes);
    }
}

// The input read as an LZH archive, every member but a folder.
void addLzhMembers(const std::uint8_t* data, std::size_t size, const std::string& path, AtHand& atHand)
{
    MemorySource archiveBytes(data, static_cast<std::int64_t>(size));
    LzhArchive lzh;
    lzh.open(archiveBytes);
    ImagePlace place;
    place.path = path;
    place.archive = true;
    LzhMember member;
    ArchiveStatus status = ArchiveStatus::ok;
    for (std::size_t index = 0; (status = lzh.next(member)) == ArchiveStatus::ok; ++index) {
        if (index == membersRead) {
            atHand.everyMember = false;
            return;
        }
        if (member.folder()) {
            continue;
        }
        place.member = readMemberName(member.rawName, false, std::nullopt);
        place.memberSize = member.originalSize;
        requireMemberName(*place.member, false);
        if (!atHand.take(member.originalSize)) {
            continue;
        }
        const ArchiveStatus read = lzh.read(member, memberBytes);
        if (read != ArchiveStatus::ok) {
            requireUnreadable(place, lzhStatusText(read, member.method));
            continue;
        }
        atHand.add(place, memberBytes);
    }
    if (status != ArchiveStatus::end) {
        place.member.reset();
        place.memberSize = 0;
        requireUnreadable(place, lzhStatusText(status, member.method, member.level));
    }
}

// ---- d88info's reading of a file named on its command line ----------------------

// What a reading hands on, in order: an image's facts, or a place that
// cannot be read and why.
struct Handed {
    ImagePlace place;
    std::optional<ImageFacts> facts;
    std::string reason;
};

struct Reading {
    std::vector<Handed> handed;
    // The images the progress line counts: the file, and what its archive
    // adds.
    std::int64_t found = 1;
};

class RecordedOutput : public ReadingOutput {
public:
    // A reading starts; listing[k] says whether the k-th image's facts are
    // wanted with the listing.
    void start(std::vector<bool> listing)
    {
        reading = Reading();
        listingWanted = std::move(listing);
        images = 0;
    }

    FactsWanted factsWanted() const override
    {
        return everyFact(images < listingWanted.size() && listingWanted[images]);
    }

    void write(ReadingEvent&& event) override
    {
        Handed handed;
        switch (event.kind) {
        case ReadingEvent::Kind::image:
            ++images;
            handed.place = event.facts.place;
            handed.facts = std::move(event.facts);
            reading.handed.push_back(std::move(handed));
            break;
        case ReadingEvent::Kind::unreadable:
            handed.place = event.place;
            handed.reason = event.text;
            reading.handed.push_back(std::move(handed));
            break;
        case ReadingEvent::Kind::moreFound:
            reading.found += event.count;
            break;
        case ReadingEvent::Kind::note:
            std::fprintf(stderr, "info fuzzer: a note from a reading of bytes in memory: %s\n", event.text.c_str());
            std::abort();
        }
    }

    Reading reading;

private:
    std::vector<bool> listingWanted;
    std::size_t images = 0;
};

void requireSameHanding(const Reading& first, const Reading& second)
{
    require(first.found == second.found && first.handed.size() == second.handed.size(),
            "a second reading hands on another number of images");
    for (std::size_t i = 0; i < first.handed.size(); ++i) {
        const Handed& a = first.handed[i];
        const Handed& b = second.handed[i];
        require(samePlace(a.place, b.place) && a.facts.has_value() == b.facts.has_value() && a.reason == b.reason,
                "a second reading hands on another image");
    }
}

// The bytes of an image handed on: the input's, which is the one place
// without a member, or those of the member at hand with its place and its
// SHA-1 (names repeat).
Candidate* candidateOf(std::vector<Candidate>& candidates, const ImageFacts& facts)
{
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&facts](const Candidate& candidate) {
        return samePlace(candidate.place, facts.place) && (!candidate.place.member || facts.sha1 == candidate.sha1);
    });
    return found == candidates.end() ? nullptr : &*found;
}

// The input read three times as d88info reads a file named path: without
// the listing, with it for every image that is listable, and again without;
// one reading for all, as d88info keeps one from file to file.
void requireNamedReading(const std::uint8_t* data, std::size_t size, const std::string& path, AtHand& atHand)
{
    MemorySource bytes(data, static_cast<std::int64_t>(size));
    RecordedOutput output;
    const auto reading = std::make_unique<ImageReading>(output);
    output.start({});
    reading->readNamed(bytes, path);
    const Reading first = std::move(output.reading);
    std::vector<bool> listing;
    for (const Handed& handed : first.handed) {
        if (handed.facts) {
            listing.push_back(listable(*handed.facts));
        }
    }
    output.start(listing);
    reading->readNamed(bytes, path);
    const Reading listed = std::move(output.reading);
    output.start({});
    reading->readNamed(bytes, path);
    const Reading again = std::move(output.reading);

    require(first.found == static_cast<std::int64_t>(first.handed.size()),
            "the images found are not the images handed on");
    requireSameHanding(first, listed);
    requireSameHanding(first, again);
    std::size_t image = 0;
    for (std::size_t i = 0; i < first.handed.size(); ++i) {
        const Handed& handed = first.handed[i];
        require(handed.place.path == path, "a place with another path");
        require(handed.place.archive == (handed.place.member.has_value() || !handed.facts),
                "an archive's member that is not in an archive, or a file that is");
        if (!handed.facts) {
            requireUnreadable(handed.place, handed.reason);
            continue;
        }
        Candidate* candidate = candidateOf(atHand.candidates, *handed.facts);
        require(candidate != nullptr, "an image handed on that is neither the input nor a member of it");
        Gathered gathered;
        gathered.facts = *handed.facts;
        gathered.listed = listing[image] ? &*listed.handed[i].facts : nullptr;
        gathered.again = *again.handed[i].facts;
        requireGathered(candidate->bytes(), candidate->size, candidate->place, gathered);
        candidate->handed = true;
        ++image;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > largestInput) {
        return 0;
    }
    const std::string path = size == 0 ? paths[0] : paths[data[size - 1] % std::size(paths)];
    AtHand atHand;
    Candidate input;
    input.place.path = path;
    input.data = data;
    input.size = size;
    atHand.candidates.push_back(std::move(input));
    addZipMembers(data, size, path, atHand);
    addLzhMembers(data, size, path, atHand);
    // d88info reads every member of an archive that is an image: only when
    // they are all at hand are their bytes known.
    if (atHand.everyMember) {
        requireNamedReading(data, size, path, atHand);
    }
    // d88info's one reader, for every image of the input that its reading
    // did not hand on: the input read as an image when it is an archive, a
    // member that is no image by its name.
    const auto reader = std::make_unique<D88Image>();
    for (const Candidate& candidate : atHand.candidates) {
        if (!candidate.handed) {
            requireImage(*reader, candidate.bytes(), candidate.size, candidate.place);
        }
    }
    return 0;
}
