/*
 * Puts facts about images, disks and sectors into the words that the reports show. Names and paths
 * from outside are escaped before they enter a sentence, so that control characters do not reach
 * the terminal. The lookup functions map a byte to a fixed word, and the longer texts for read
 * failures, conversion losses, list matches and sector marks are built on them. No state is kept
 * between calls: each result depends on the arguments and on constant tables.
 */
#include "info/report/ReportText.h"

#include <algorithm>
#include <iterator>

#include <cstdio>
#include <string_view>

#include "info/text/DiskNameText.h"
#include "info/text/DisplayWidth.h"
#include "info/text/TerminalText.h"
#include "info/text/Utf8Char.h"

// Gives the longest start of the name that fits in the given columns once escaped. An escape is
// kept whole or dropped whole: the name A\B in 3 columns becomes A\\, since the doubled backslash
// takes two columns and leaves none for the B.
std::string printableName(const char* name, std::size_t columns)
{
    const DiskNameText decoded = decodeDiskName(name);
    const bool raw = decoded.reading == DiskNameText::Reading::RawBytes;
    const std::string_view text = raw ? std::string_view(name) : std::string_view(decoded.text);
    // Most names are printable ASCII with nothing to escape: a column a
    // character, shown as they are.
    const bool plain = decoded.reading == DiskNameText::Reading::PlainAscii;
    if (plain && text.find_first_of("\\\"") == std::string_view::npos) {
        return std::string(text.substr(0, columns));
    }
    std::string out;
    std::size_t used = 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); i += length) {
        const std::string_view rest = text.substr(i);
        // Unsigned, so that a byte such as 0x83 is compared and printed as 83 and not as a
        // sign-extended negative value.
        const auto byte = static_cast<unsigned char>(rest[0]);
        std::string piece;
        // Undecodable names advance byte by byte, others by whole characters. The length must be
        // at least 1, or the loop would not move on.
        length = raw ? 1 : characterAt(rest);
        if (byte == '\\' || byte == '"') {
            piece = {'\\', static_cast<char>(byte)};
        } else if (!raw && controlAt(rest) > 0) {
            length = controlAt(rest);
            piece = escapeControls(rest.substr(0, length));
        } else if (raw && !isPrintableAscii(byte)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            piece = escape;
        } else {
            piece = rest.substr(0, length);
        }
        const std::size_t width = displayWidth(piece);
        // The sum in used does not exceed columns, so this unsigned subtraction cannot wrap. The
        // loop ends at the first piece that does not fit instead of trying later, narrower ones,
        // so the result has no gaps.
        if (width > columns - used) {
            break;
        }
        used += width;
        out += piece;
    }
    return out;
}

std::string printablePlace(const ImagePlace& place)
{
    if (!place.member) {
        return escapeControls(place.path);
    }
    return escapeControls(place.path) + " (member " + escapeControls(place.member->text) + ")";
}

std::string archiveNote(const ImagePlace& place, const std::string& reason)
{
    // A place with a member speaks of an image inside an archive; one without speaks of the
    // archive itself.
    return std::string(place.member ? "cannot read the image '" : "cannot read the archive '") +
           printablePlace(place) + "': " + reason;
}

std::string refusedNote(const ImagePlace& place, int error)
{
    return "cannot read the image '" + printablePlace(place) + "': " + refusalReason(error);
}

std::string conversionText(const ConversionVerdict& verdict)
{
    // Tested before plain(), so that a disk without tracks gets its own words whatever the
    // verdict's flags say.
    if (verdict.tracks == 0) {
        return "no tracks to convert";
    }
    if (verdict.plain()) {
        std::string text;
        // The bytes \xC3\x97 are the multiplication sign in UTF-8. The space after them also ends
        // the hexadecimal escape, which would otherwise take in a following hexadecimal digit. For
        // 77, 26 and 256 the text reads 77 tracks by 26 sectors by 256 bytes; a count of 1 drops
        // the plural s.
        appendFormat(text, "plain (%d track%s \xC3\x97 %d sector%s \xC3\x97 %d bytes, MFM)", static_cast<int>(verdict.tracks),
                     verdict.tracks == 1 ? "" : "s", static_cast<int>(verdict.sectorsPerTrack),
                     verdict.sectorsPerTrack == 1 ? "" : "s", static_cast<int>(verdict.sectorSize));
        return text;
    }
    // The rows give the order in which losses are told. A flag that keeps a disk from being plain
    // needs a row here, or it would go unnamed in the sentence.
    const std::pair<bool, const char*> losses[] = {
        {verdict.fmSectors, "FM sectors"},
        {verdict.mixedSizes, "mixed sector sizes"},
        {verdict.unevenTracks, "tracks of different sector counts"},
        {verdict.crcErrors, "recorded CRC errors"},
        {verdict.otherErrors, "other recorded errors"},
        {verdict.deletedMarks, "deleted-data marks"},
        {verdict.duplicateIds, "IDs met twice"},
        {verdict.missingTracks, "tracks missing inside the range"},
        {verdict.sectorsPastEnd, "sectors past their track's end"},
        {verdict.countDisagrees, "a sector count that disagrees with the headers"},
    };
    std::string text = "a plain sector image would lose ";
    bool first = true;
    for (const auto& [lost, words] : losses) {
        if (lost) {
            text += first ? "" : ", ";
            text += words;
            first = false;
        }
    }
    return text;
}

namespace {

// "sha1", "CRC-32 and SHA-1": the hashes an entry gives that the bytes' are not.
std::string hashesDiffering(const DatDisagreement& differs)
{
    std::string text;
    const std::pair<bool, const char*> hashes[] = {
        {differs.size, "size"}, {differs.crc32, "CRC-32"}, {differs.sha1, "SHA-1"}};
    int named = 0;
    // Counted in a pass of its own, because the joining word depends on which name is the last.
    // Three give "size, CRC-32 and SHA-1", two are joined by "and", and a single one gets no
    // joining word since named == 1 is tested first.
    int total = 0;
    for (const auto& [differ, name] : hashes) {
        total += differ ? 1 : 0;
    }
    for (const auto& [differ, name] : hashes) {
        if (!differ) {
            continue;
        }
        ++named;
        text += named == 1 ? "" : named == total ? " and " : ", ";
        text += name;
    }
    return text;
}

}  // namespace

// Tells the first match in full and the others just by their number. The write-protect byte is
// used in the text alone, for a match that holds only with another value of that byte.
std::string softwareText(const DatMatches& matches, unsigned writeProtect)
{
    if (matches.matches.empty()) {
        if (matches.disagreements.empty()) {
            return "not in the lists given";
        }
        const DatDisagreement& near = matches.disagreements.front();
        return "not in the lists given (list " + escapeControls(near.list) + ", name " + escapeControls(near.entry.name) +
               ", gives another " + hashesDiffering(near) + ")";
    }
    // The lists' words are outside text, escaped as a path is.
    const DatMatch& match = matches.matches.front();
    const DatEntry& entry = match.entry;
    // The description is preferred, and the short name stands in for an empty one; the name is
    // shown again after the list in both cases.
    std::string text = escapeControls(entry.description.empty() ? entry.name : entry.description);
    if (!entry.partId.empty()) {
        text += " (" + escapeControls(entry.partId) + ")";
    }
    text += " \xE2\x80\x94 list " + escapeControls(match.list) + ", name " + escapeControls(entry.name);
    if (!entry.part.empty()) {
        text += ", part " + escapeControls(entry.part);
    }
    if (!entry.cloneOf.empty()) {
        text += ", clone of " + escapeControls(entry.cloneOf);
    }
    if (match.how == DatMatchHow::writeProtect) {
        // Names the value that would have matched: for a byte of 0x10 that is 0x00, and for any
        // other it is 0x10.
        appendFormat(text, ", if its write-protect byte 0x%02X were 0x%02X", writeProtect,
                     writeProtect == 0x10 ? 0x00U : 0x10U);
    }
    if (matches.matches.size() > 1) {
        appendFormat(text, " (and %d more)", static_cast<int>(matches.matches.size() - 1));
    }
    return text;
}

std::string identification(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n)
{
    // Four 32-bit numbers take at most 11 characters each, 44 in all, and the letters and spaces
    // 11 more, so 55 and the terminating zero fit.
    char text[64];
    std::snprintf(text, sizeof text, "C %d H %d R %d N %d", static_cast<int>(c), static_cast<int>(h),
                  static_cast<int>(r), static_cast<int>(n));
    return text;
}

// Explains why a read ended early, or gives an empty string when it did not. The size code comes
// from the caller and is used just for the wording. Texts are built in a fixed buffer, so a long
// reason from the system is cut at 159 characters.
std::string stopReason(const ReadOutcome& read, std::int32_t n)
{
    char text[160];
    const int track = static_cast<int>(read.at.track);
    switch (read.stop) {
    case ReadOutcome::Stop::none:
        return {};
    case ReadOutcome::Stop::noImage:
        return "no image is open";
    case ReadOutcome::Stop::sizeCode:
        std::snprintf(text, sizeof text, "size code N %d is no real size", static_cast<int>(n));
        return text;
    case ReadOutcome::Stop::trackOutsideTable:
        std::snprintf(text, sizeof text, "track %d is past the end of the track table", track);
        return text;
    case ReadOutcome::Stop::trackAbsent:
        std::snprintf(text, sizeof text, "track %d is not in the image", track);
        return text;
    case ReadOutcome::Stop::trackOutsideDisk:
        std::snprintf(text, sizeof text, "track %d starts outside the disk, at 0x%lX", track,
                      static_cast<unsigned long>(read.trackOffset));
        return text;
    case ReadOutcome::Stop::readRefused:
        std::snprintf(text, sizeof text, "the system refused a read of track %d: %s", track,
                      refusalReason(read.error).c_str());
        return text;
    // Both cases go on to the code below, where the number of bytes read picks the sentence. A
    // short sector that gave nothing is thus told as having no data, and 128 of 256 bytes as
    // "holds only 128 of 256 bytes".
    case ReadOutcome::Stop::sectorMissing:
    case ReadOutcome::Stop::sectorShort:
        break;
    }
    const std::string id = identification(read.at.c, read.at.h, read.at.r, n);
    if (read.got == 0) {
        std::snprintf(text, sizeof text, "no sector %s with data in track %d", id.c_str(), track);
    } else {
        std::snprintf(text, sizeof text, "sector %s of track %d holds only %d of %d bytes", id.c_str(), track,
                      static_cast<int>(read.got), static_cast<int>(read.wanted));
    }
    return text;
}

// Unlike the status and density lookups this does not return null, so the result can be printed
// without a check.
const char* mediaName(unsigned mediaType)
{
    switch (mediaType) {
    case 0x00:
        return "2D";
    case 0x10:
        return "2DD";
    case 0x20:
        return "2HD";
    case 0x30:
        return "1D";
    case 0x40:
        return "1DD";
    default:
        return "unknown";
    }
}

namespace {

// Each status value a dumping tool records that has a name. A count of
// sectors says it with its article, "with an ID CRC error", or in words
// of its own.
struct StatusWords {
    unsigned status;
    const char* name;
    // Ends in a space when there is an article, and is empty before names that start with "no", so
    // it can be joined directly to the words after it.
    const char* article;
    // Null means that the name also serves after the article.
    const char* counted = nullptr;
};

constexpr StatusWords statusWords[] = {
    {0x00, "normal", "a "},
    {0x10, "deleted data", "a ", "deleted-data status"},
    {0xA0, "ID CRC error", "an "},
    {0xB0, "data CRC error", "a "},
    {0xE0, "no address mark", ""},
    {0xF0, "no data mark", ""},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a status without
// a row.
const StatusWords* wordsOf(unsigned status)
{
    const auto* const end = std::end(statusWords);
    const auto* const words =
        std::find_if(std::begin(statusWords), end, [status](const StatusWords& named) { return named.status == status; });
    return words != end ? words : nullptr;
}

}  // namespace

// Callers must test for null before printing; it stands for a value without a name, which they
// show by its number.
const char* statusName(unsigned status)
{
    const StatusWords* words = wordsOf(status);
    return words != nullptr ? words->name : nullptr;
}

// Examples: 0xA0 gives "with an ID CRC error", 0x10 "with a deleted-data status", 0xE0 "with no
// address mark", and a value outside the table, such as 0x55, "with status 0x55".
std::string statusCounted(unsigned status)
{
    const StatusWords* words = wordsOf(status);
    std::string out = "with ";
    if (words == nullptr) {
        appendFormat(out, "status 0x%02X", status);
        return out;
    }
    return out + words->article + (words->counted != nullptr ? words->counted : words->name);
}

const char* densityName(unsigned density)
{
    switch (density) {
    case SectorHeader::doubleDensity:
        return "MFM";
    case SectorHeader::singleDensity:
        return "FM";
    default:
        return nullptr;
    }
}

// Lists what is unusual about a sector, and is empty when nothing is. A status of 0xB0 with the
// usual deleted mark gives "data CRC error (status 0xB0), deleted-data mark".
std::string sectorMarks(const SectorHeader& header, bool single)
{
    std::string out;
    // Puts the comma before each piece but the first, so the checks below need not know which of
    // them came before. The piece is copied into the result, which lets them share one buffer.
    const auto add = [&out](const std::string& piece) { out += (out.empty() ? "" : ", ") + piece; };
    char text[64];
    if (header.status != SectorHeader::normalStatus) {
        const char* name = statusName(header.status);
        std::snprintf(text, sizeof text, "%s%sstatus 0x%02X%s", name != nullptr ? name : "",
                      name != nullptr ? " (" : "", static_cast<unsigned>(header.status), name != nullptr ? ")" : "");
        add(text);
    }
    if (header.deleted == SectorHeader::deletedMark) {
        add("deleted-data mark");
    } else if (header.hasDeletedMark()) {
        std::snprintf(text, sizeof text, "deleted-data mark 0x%02X", static_cast<unsigned>(header.deleted));
        add(text);
    }
    // FM is mentioned just when the caller asks for it. If it does not, an FM sector falls through
    // to the second test, where its known name keeps it from being reported as an odd density.
    if (header.density == SectorHeader::singleDensity && single) {
        add("FM");
    } else if (densityName(header.density) == nullptr) {
        std::snprintf(text, sizeof text, "density 0x%02X", static_cast<unsigned>(header.density));
        add(text);
    }
    return out;
}
