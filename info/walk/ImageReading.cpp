#include "info/walk/ImageReading.h"

#include <cerrno>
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

// The first bytes of an archive: a member's local header, or the end record
// of an archive without members.
bool startsAsArchive(ByteSource& file)
{
    std::uint8_t start[4] = {};
    if (file.readAt(0, start, sizeof start).count != sizeof start || start[0] != 'P' || start[1] != 'K') {
        return false;
    }
    return (start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6);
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
bool isImageMember(const ZipMember& member)
{
    return hasImageName(member.unicodePath ? *member.unicodePath : member.rawName);
}

// A member whose name has no ending may be an image all the same, which its
// first bytes tell.
bool mayBeImageMember(const ZipMember& member)
{
    return hasNoEnding(member.unicodePath ? *member.unicodePath : member.rawName);
}

// Whether the member starts as a D88 image does, as startsAsImage tells of a
// file; one whose start cannot be read is passed over as a member that is
// no image.
bool startsAsImage(ZipArchive& zip, const ZipMember& member)
{
    std::uint8_t header[DiskHeader::trackTableAt] = {};
    if (zip.readStart(member, header, sizeof header) != ZipStatus::ok) {
        return false;
    }
    const std::uint32_t size = DiskHeader::diskSize(header);
    return size >= DiskHeader::size && size <= member.uncompressedSize;
}

}  // namespace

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
    } else if (hasLzhName(path)) {
        readLzhArchive(bytes, path);
    } else {
        readArchive(path, zip.open(bytes));
    }
}

// The file is opened once, and what its bytes say it is reads on from the
// same open file, so that the file told is the file read.
void ImageReading::named(const std::string& path)
{
    // Not opened, it is reported as what its name says, with the reason.
    if (openFile(path, hasArchiveName(path), true)) {
        readNamed(file, path);
        file.close();
    }
}

void ImageReading::readNamed(ByteSource& bytes, const std::string& path)
{
    const bool lzhName = hasLzhName(path);
    const bool zipName = hasArchiveName(path) && !lzhName;
    const bool zipStart = startsAsArchive(bytes);
    // A file that starts as neither (a self-extracting archive's program)
    // is an archive too when its directory reads.
    if (zipStart || zipName || !startsAsImage(bytes)) {
        const ZipStatus status = zip.open(bytes);
        if (status == ZipStatus::ok || (zipStart && zipName && !startsAsImage(bytes))) {
            readArchive(path, status);
            return;
        }
    }
    if ((!zipStart && startsAsLzh(bytes)) || (lzhName && !startsAsImage(bytes))) {
        readLzhArchive(bytes, path);
        return;
    }
    readImage(bytes, path);
}

// The open file, read as an image.
void ImageReading::readImage(ByteSource& bytes, const std::string& path)
{
    ImagePlace place;
    place.path = path;
    if (output.wanted(place)) {
        output.image(facts.read(bytes, std::move(place), output.factsWanted()));
    }
}

void ImageReading::unreadable(const ImagePlace& place, const std::string& reason)
{
    output.unreadable(place, reason);
}

void ImageReading::unreadable(const std::string& path, const std::string& reason)
{
    ImagePlace place;
    place.path = path;
    unreadable(place, reason);
}

// The members that are images, in the directory's order; the archive was
// counted as one image found, and stands for their number now.
void ImageReading::readArchive(const std::string& path, ZipStatus status)
{
    ImagePlace place;
    place.path = path;
    place.archive = true;
    if (status != ZipStatus::ok) {
        unreadable(place, zipStatusText(status));
        return;
    }
    // The directory is walked twice, to count the images and to read them,
    // and kept by neither walk.
    // A member without an ending is counted until its bytes say otherwise.
    std::int64_t images = 0;
    while (zip.next(zipMember)) {
        images += isImageMember(zipMember) || mayBeImageMember(zipMember) ? 1 : 0;
    }
    output.addFound(images - 1);
    zip.rewind();
    while (zip.next(zipMember)) {
        if (!isImageMember(zipMember) && !mayBeImageMember(zipMember)) {
            continue;
        }
        if (!isImageMember(zipMember) && !startsAsImage(zip, zipMember)) {
            output.addFound(-1);
            continue;
        }
        place.member = readMemberName(zipMember.rawName, zipMember.utf8Flag, zipMember.unicodePath);
        place.memberSize = zipMember.uncompressedSize;
        if (!output.wanted(place)) {
            continue;
        }
        const ZipStatus read = zip.read(zipMember, memberBytes);
        if (read != ZipStatus::ok) {
            unreadable(place, zipStatusText(read, zipMember.method));
            continue;
        }
        MemorySource bytes(memberBytes.data(), static_cast<std::int64_t>(memberBytes.size()));
        output.image(facts.read(bytes, place, output.factsWanted()));
    }
}

// The members of an LZH archive that are images, in the archive's order.
// Its headers are walked once first, without the data, to count them: the
// archive was counted as one image found, and stands for their number and
// for the line of a header that cannot be read, which ends the archive
// after the members before it.
void ImageReading::readLzhArchive(ByteSource& archiveBytes, const std::string& path)
{
    const auto isImage = [](const LzhMember& member) { return !member.folder() && hasImageName(member.rawName); };
    LzhMember member;
    LzhStatus status = LzhStatus::ok;
    std::int64_t found = 0;
    lzh.open(archiveBytes);
    while ((status = lzh.next(member)) == LzhStatus::ok) {
        found += isImage(member) ? 1 : 0;
    }
    output.addFound(found + (status != LzhStatus::end ? 1 : 0) - 1);

    ImagePlace place;
    place.path = path;
    place.archive = true;
    lzh.open(archiveBytes);
    while ((status = lzh.next(member)) == LzhStatus::ok) {
        if (!isImage(member)) {
            continue;
        }
        place.member = readMemberName(member.rawName, false, std::nullopt);
        place.memberSize = member.originalSize;
        if (!output.wanted(place)) {
            continue;
        }
        const LzhStatus read = lzh.read(member, memberBytes);
        if (read != LzhStatus::ok) {
            unreadable(place, lzhStatusText(read, member.method));
            continue;
        }
        MemorySource bytes(memberBytes.data(), static_cast<std::int64_t>(memberBytes.size()));
        output.image(facts.read(bytes, place, output.factsWanted()));
    }
    if (status != LzhStatus::end) {
        ImagePlace archivePlace;
        archivePlace.path = path;
        archivePlace.archive = true;
        unreadable(archivePlace, lzhStatusText(status, member.method, member.level));
    }
}
