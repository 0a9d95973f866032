#include "info/walk/ImageReading.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "d88/D88Image.h"
#include "d88/DiskHeader.h"
#include "d88/MemorySource.h"
#include "info/facts/ImageFacts.h"
#include "info/text/MemberName.h"
#include "info/text/OutputStream.h"
#include "info/walk/ImageNames.h"
#include "rules/CutTable.h"

namespace {

// d88info's own reader and the buffer its sector reads land in: one image
// is open at a time, however many the run reads.
D88Image infoReader;
std::uint8_t infoBuffer[transferBufferSize];

// The reason a file that the walk saw cannot be opened now, from errno.
std::string openFailure(const char* fallback)
{
    const int cause = errno;
    return cause != 0 ? reasonFor(std::error_code(cause, std::generic_category())) : std::string(fallback);
}

// The first bytes of an archive: a member's local header, or the end record
// of an archive without members.
bool startsAsArchive(ArchiveSource& file)
{
    std::uint8_t start[4] = {};
    if (file.readAt(0, start, sizeof start) != sizeof start || start[0] != 'P' || start[1] != 'K') {
        return false;
    }
    return (start[2] == 3 && start[3] == 4) || (start[2] == 5 && start[3] == 6);
}

// Whether the file starts as a D88 image does: with a disk header whose disk
// size takes in the header and ends inside the file. An archive's first
// local header has there the length of its extra field and the first bytes
// of its name, which make a size past the end of all but the largest files.
bool startsAsImage(ArchiveSource& file)
{
    std::uint8_t header[DiskHeader::trackTableAt] = {};
    if (file.readAt(0, header, sizeof header) != sizeof header) {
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

}  // namespace

void ImageReading::image(const std::string& path)
{
    ImagePlace place;
    place.path = path;
    errno = 0;
    if (!infoReader.open(path.c_str())) {
        unreadable(place, openFailure("cannot be opened"));
        return;
    }
    // The open waited for nothing; what it opened may no longer be the
    // regular file the walk saw (a name replaced by a FIFO, say).
    if (!infoReader.isRegularFile()) {
        (void)infoReader.open(nullptr);
        unreadable(place, "not a regular file");
        return;
    }
    progress.beforeOutput();
    report.image(gatherImageFacts(infoReader, infoBuffer, place, report.factsWanted()));
    (void)infoReader.open(nullptr);
    progress.imageDone();
}

void ImageReading::archive(const std::string& path)
{
    errno = 0;
    if (!archiveFile.open(path.c_str())) {
        ImagePlace place;
        place.path = path;
        place.archive = true;
        unreadable(place, openFailure("not a regular file"));
        return;
    }
    readArchive(path, zip.open(archiveFile));
}

void ImageReading::named(const std::string& path)
{
    const bool zipName = hasArchiveName(path);
    if (!archiveFile.open(path.c_str())) {
        // Reported as what its name says, with the reason.
        if (zipName) {
            archive(path);
        } else {
            image(path);
        }
        return;
    }
    const bool zipStart = startsAsArchive(archiveFile);
    if (zipStart || zipName) {
        const ZipStatus status = zip.open(archiveFile);
        if (status == ZipStatus::ok || (zipStart && zipName && !startsAsImage(archiveFile))) {
            readArchive(path, status);
            return;
        }
    }
    archiveFile.close();
    image(path);
}

void ImageReading::unreadable(const ImagePlace& place, const std::string& reason)
{
    progress.hide();
    // What went before stays before the note on standard error, also
    // when both streams go to one file.
    standardOutput().flush();
    report.unreadable(place, reason);
    progress.imageDone();
    allRead = false;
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
        archiveFile.close();
        unreadable(place, zipStatusText(status));
        return;
    }
    const std::vector<ZipMember>& members = zip.members();
    const auto images = std::count_if(members.begin(), members.end(), isImageMember);
    progress.addFound(static_cast<std::int64_t>(images) - 1);
    for (std::size_t index = 0; index < members.size(); ++index) {
        const ZipMember& member = members[index];
        if (!isImageMember(member)) {
            continue;
        }
        place.member = readMemberName(member.rawName, member.utf8Flag, member.unicodePath);
        place.memberSize = member.uncompressedSize;
        const ZipStatus read = zip.read(index, memberBytes);
        if (read != ZipStatus::ok) {
            unreadable(place, zipStatusText(read, member.method));
            continue;
        }
        MemorySource bytes(memberBytes.data(), static_cast<std::int64_t>(memberBytes.size()));
        (void)infoReader.open(bytes);
        progress.beforeOutput();
        report.image(gatherImageFacts(infoReader, infoBuffer, place, report.factsWanted()));
        // The reader lets go of the bytes before the next member's.
        (void)infoReader.open(nullptr);
        progress.imageDone();
    }
    archiveFile.close();
}
