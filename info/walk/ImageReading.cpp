#include "info/walk/ImageReading.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "d88/DiskHeader.h"
#include "d88/MemorySource.h"
#include "info/facts/FactsReader.h"
#include "info/report/ReportText.h"
#include "info/text/MemberName.h"
#include "info/walk/ImageNames.h"

namespace {

// The reason a file that the walk saw cannot be opened now, from errno.
std::string openFailure(const char* fallback)
{
    const int cause = errno;
    return cause != 0 ? reasonFor(std::error_code(cause, std::generic_category())) : std::string(fallback);
}

// Whether the file starts as a D88 image does: with a disk header whose disk
// size takes in the header and ends inside the file. An archive's first
// local header has there the length of its extra field and the first bytes
// of its name, which make a size past the end of all but the largest files.
bool startsAsImage(ByteSource& file)
{
    std::uint8_t header[DiskHeader::trackTableAt] = {};
    if (file.readAt(0, header, sizeof header).count != sizeof header) {
        return false;
    }
    const std::uint32_t size = DiskHeader::diskSize(header);
    return size >= DiskHeader::size && size <= file.size();
}

// A member is an image by the ending of its name, which reads the same in
// every reading of the name.
bool isImageMember(const ArchiveMember& member) { return !member.folder && hasImageName(member.name()); }

// A member whose name has no ending may be an image all the same, which its
// first bytes tell.
bool mayBeImageMember(const ArchiveMember& member) { return !member.folder && hasNoEnding(member.name()); }

// Whether the member that the archive gave last starts as a D88 image does,
// as startsAsImage tells of a file: ok when it does, else why not. One whose
// start cannot be read is passed over as a member that is no image, unless
// the system refused the read.
ArchiveStatus startsAsImage(Archive& archive, const ArchiveMember& member)
{
    std::uint8_t header[DiskHeader::trackTableAt] = {};
    const ArchiveStatus status = archive.readMemberStart(header, sizeof header);
    if (status != ArchiveStatus::ok) {
        return status;
    }
    const std::uint32_t size = DiskHeader::diskSize(header);
    return size >= DiskHeader::size && size <= member.size ? ArchiveStatus::ok : ArchiveStatus::badData;
}

}  // namespace

NamedKind tellNamed(ByteSource& bytes, std::string_view path)
{
    const std::vector<ArchiveFormat>& formats = archiveFormats();
    const bool image = startsAsImage(bytes);
    const auto atStart =
        std::find_if(formats.begin(), formats.end(), [&](const ArchiveFormat& format) { return format.startsAs(bytes); });
    if (atStart != formats.end()) {
        return {&*atStart, image};
    }
    if (image) {
        return {};
    }
    if (const ArchiveFormat* named = formatOfName(path)) {
        return {named, false};
    }
    const auto afterPrefix = std::find_if(formats.begin(), formats.end(),
                                          [&](const ArchiveFormat& format) { return format.foundAfterPrefix(bytes); });
    if (afterPrefix != formats.end()) {
        return {&*afterPrefix, false};
    }
    return {};
}

ImageReading::ImageReading(ReadingOutput& readingOutput) : output(readingOutput)
{
    const std::vector<ArchiveFormat>& formats = archiveFormats();
    std::transform(formats.begin(), formats.end(), std::back_inserter(readers),
                   [](const ArchiveFormat& format) { return format.makeReader(); });
}

Archive& ImageReading::reader(const ArchiveFormat& format)
{
    return *readers[static_cast<std::size_t>(&format - archiveFormats().data())];
}

// Opens the file at path as the one file source that is read from then on;
// when it does not open, or is no regular file, it is reported as the image
// or the archive that its caller takes it for. A pipe or FIFO named on the
// command line is held in memory and read.
bool ImageReading::openFile(const std::string& path, bool archive, bool named)
{
    errno = 0;
    std::string reason;
    int streamError = 0;
    if (!file.open(path.c_str())) {
        reason = openFailure(archive ? "not a regular file" : "cannot be opened");
    } else if (named && file.isStream()) {
        // A pipe or FIFO named is read whole, as d88cut reads one.
        if (file.holdStream(streamError)) {
            return true;
        }
        file.close();
        reason = streamError == ENOMEM ? "too large for the memory at hand" : refusalReason(streamError);
    } else if (!file.isRegularFile()) {
        // The open waited for nothing; what it opened may no longer be the
        // regular file the walk saw (a name replaced by a FIFO, say).
        file.close();
        reason = "not a regular file";
    } else {
        return true;
    }
    ImagePlace place;
    place.path = path;
    place.archive = archive;
    unreadable(place, reason);
    return false;
}

void ImageReading::take(const FoundFile& found)
{
    switch (found.kind) {
    case FoundFile::Kind::image:
        image(found.path);
        break;
    case FoundFile::Kind::archive:
        archive(found.path);
        break;
    case FoundFile::Kind::namedOnCommandLine:
        namedOnCommandLine(found.path);
        break;
    case FoundFile::Kind::unreadable:
        unreadable(found.path, found.text);
        break;
    case FoundFile::Kind::note:
        note(found.text);
        break;
    }
}

void ImageReading::image(const std::string& path)
{
    if (openFile(path, false)) {
        readFound(file, path, false);
        file.close();
    }
}

void ImageReading::archive(const std::string& path)
{
    if (openFile(path, true)) {
        readFound(file, path, true);
        file.close();
    }
}

void ImageReading::readFound(ByteSource& bytes, const std::string& path, bool archive)
{
    if (!archive) {
        readImage(bytes, path);
        return;
    }
    const ArchiveFormat* format = formatOfName(path);
    Archive& members = reader(format != nullptr ? *format : archiveFormats().front());
    readArchive(members, path, members.open(bytes));
}

// The file is opened once, and what its bytes say it is reads on from the
// same open file, so that the file told is the file read.
void ImageReading::namedOnCommandLine(const std::string& path)
{
    // Not opened, it is reported as what its name says, with the reason.
    if (openFile(path, hasArchiveName(path), true)) {
        readNamed(file, path);
        file.close();
    }
}

void ImageReading::readNamed(ByteSource& bytes, const std::string& path)
{
    const NamedKind kind = tellNamed(bytes, path);
    if (kind.format == nullptr) {
        readImage(bytes, path);
        return;
    }
    Archive& members = reader(*kind.format);
    const ArchiveStatus opened = members.open(bytes);
    if (opened != ArchiveStatus::ok && kind.orImage) {
        readImage(bytes, path);
        return;
    }
    readArchive(members, path, opened);
}

// The open file, read as an image.
void ImageReading::readImage(ByteSource& bytes, const std::string& path)
{
    ImagePlace place;
    place.path = path;
    if (output.wanted(place)) {
        output.write(ReadingEvent::image(facts.read(bytes, std::move(place), output.factsWanted())));
    }
}

void ImageReading::unreadable(const ImagePlace& place, const std::string& reason)
{
    output.write(ReadingEvent::unreadable(place, reason));
}

void ImageReading::unreadable(const std::string& path, const std::string& reason)
{
    ImagePlace place;
    place.path = path;
    unreadable(place, reason);
}

// The members that are images, in the archive's order. The members are
// walked once first, without their data, to count them: the archive was
// counted as one image found, and stands for their number and for the line
// of a directory or header that cannot be read, which ends the archive
// after the members before it. Neither walk keeps the members.
void ImageReading::readArchive(Archive& members, const std::string& path, ArchiveStatus opened)
{
    ImagePlace archivePlace;
    archivePlace.path = path;
    archivePlace.archive = true;
    if (opened != ArchiveStatus::ok) {
        unreadable(archivePlace, members.reason(opened));
        return;
    }
    // A member without an ending is counted until its bytes say otherwise.
    std::int64_t images = 0;
    ArchiveStatus status = ArchiveStatus::ok;
    while ((status = members.nextMember(member)) == ArchiveStatus::ok) {
        images += isImageMember(member) || mayBeImageMember(member) ? 1 : 0;
    }
    output.write(ReadingEvent::moreFound(images + (status != ArchiveStatus::end ? 1 : 0) - 1));

    members.rewind();
    ImagePlace place = archivePlace;
    while ((status = members.nextMember(member)) == ArchiveStatus::ok) {
        if (!isImageMember(member) && !mayBeImageMember(member)) {
            continue;
        }
        place.member = readMemberName(member.rawName, member.utf8Flag, member.unicodePath);
        place.memberSize = member.size;
        if (!isImageMember(member)) {
            const ArchiveStatus start = startsAsImage(members, member);
            if (start == ArchiveStatus::readRefused) {
                unreadable(place, members.reason(start));
                continue;
            }
            if (start != ArchiveStatus::ok) {
                output.write(ReadingEvent::moreFound(-1));
                continue;
            }
        }
        if (!output.wanted(place)) {
            continue;
        }
        const ArchiveStatus read = members.readMember(memberBytes);
        if (read != ArchiveStatus::ok) {
            unreadable(place, members.reason(read));
            continue;
        }
        MemorySource bytes(memberBytes.data(), static_cast<std::int64_t>(memberBytes.size()));
        output.write(ReadingEvent::image(facts.read(bytes, place, output.factsWanted())));
    }
    if (status != ArchiveStatus::end) {
        unreadable(archivePlace, members.reason(status));
    }
}
