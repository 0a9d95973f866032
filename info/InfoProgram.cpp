#include "info/InfoProgram.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "d88/D88Image.h"
#include "d88/DiskHeader.h"
#include "d88/MemorySource.h"
#include "info/CollectionWalk.h"
#include "info/CommandLine.h"
#include "info/Describe.h"
#include "info/FullReport.h"
#include "info/ImageNames.h"
#include "info/ImageSink.h"
#include "info/JsonReport.h"
#include "info/MemberName.h"
#include "info/OutputStream.h"
#include "info/Progress.h"
#include "info/Report.h"
#include "info/SummaryReport.h"
#include "rules/Console.h"
#include "rules/CutTable.h"
#include "zip/ArchiveFile.h"
#include "zip/ZipArchive.h"

namespace {

// d88info's own reader and the buffer its sector reads land in: one image
// is open at a time, however many the run reads.
D88Image infoImage;
std::uint8_t infoBuffer[transferBufferSize];

constexpr char usageLine[] = "Usage: d88info [--tracks | --summary | --json] PATH...\n";

// The build gives the project's version.
constexpr char versionLine[] = "d88info " D88CUT_VERSION "\n";

constexpr char helpText[] =
    "Usage: d88info [--tracks | --summary | --json] PATH...\n"
    "\n"
    "Shows what D88 images hold and what d88cut makes of them, reading them\n"
    "through the same reader, disk recognition and cut table. Nothing is\n"
    "written.\n"
    "\n"
    "A PATH is an image or a ZIP archive, told by its bytes whatever its\n"
    "name, or a folder, walked through with its subfolders in the order of\n"
    "their names (byte order), taking the files whose names end in .d88,\n"
    ".d77, .d68 or .88d (in any case) as images and those ending in .zip as\n"
    "archives. A link to a folder inside a folder is not followed (on\n"
    "Windows, neither is a junction), nor is a folder entered again inside\n"
    "itself, and only regular files are read: a FIFO or device of such a\n"
    "name is passed by with a note.\n"
    "\n"
    "In an archive, every member whose name ends in an image's ending is\n"
    "read from memory, in the order of the archive's directory, and shown\n"
    "as ARCHIVE (member NAME); other members, archives inside it among\n"
    "them, are passed by. Nothing is unpacked to disk.\n"
    "\n"
    "For every disk (the first 64, as d88cut): its index, file offset, size,\n"
    "media type, name (read as Shift_JIS, code page 932, when it is that),\n"
    "the tracks present, and the first byte of its boot sector (track 0,\n"
    "C 0 H 0 R 1 N 1) with what d88cut makes of it: Disk A (0xF3), Disk B\n"
    "(0x7F), passed over, or no readable boot sector.\n"
    "For every Disk A: each of the six files d88cut cuts, in its order, and\n"
    "whether its run of sectors is complete, or which sector stops it.\n"
    "\n"
    "  --tracks   also list the sectors of every track present, in track\n"
    "             order with their data sizes, and say what is unusual:\n"
    "             a size code that differs from the data size, the same\n"
    "             identification twice, a sector count that does not fit\n"
    "  --summary  one line per image: the number of disks, an entry per\n"
    "             disk, each disk's name, and the path; then a line of\n"
    "             totals. The entries:\n"
    "             A 6/6 (Disk A, six cuts complete), A 4/6 1s 1n (four\n"
    "             complete, one short, one not cut), B (Disk B), other\n"
    "             (passed over), no boot (no readable boot sector)\n"
    "  --json     one JSON object per image on a line of its own (JSON\n"
    "             Lines), with the facts of the report above\n"
    "  --help     show this text, whatever else is given\n"
    "  --version  show the name and version, whatever else is given but\n"
    "             --help\n"
    "  --         the arguments after it are paths, even those that start\n"
    "             with '-'\n"
    "\n"
    "An option it does not know is an error wherever it stands, unless\n"
    "--help or --version is given too.\n"
    "\n"
    "Exit status: 0 when every image was read, 1 when an image, member,\n"
    "archive or folder cannot be read, standard output cannot be written or\n"
    "the command line is wrong.\n";

// Standard output is checked once, at the end of the run: a report that
// did not reach it (a full disk, a closed pipe) fails the run, as it does
// d88cut's.
int checkOutput(int status)
{
    errno = 0;
    const bool written = standardOutput().finish();
    const int flushError = errno;
    if (written) {
        return status;
    }
    if (flushError != 0) {
        standardError().print("d88info: standard output was not written: %s\n", std::strerror(flushError));
    } else {
        standardError().write("d88info: standard output was not written\n");
    }
    return 1;
}

int commandLineError(const std::string& problem)
{
    standardError().print("d88info: %s\n", problem.c_str());
    standardError().write(usageLine);
    standardError().write("d88info --help explains the command.\n");
    return 1;
}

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

// Opens each image the walk finds with the one reader and hands it to the
// report; in each archive, every member that is an image, inflated into
// memory that is kept from member to member and archive to archive, so that
// it grows only to the largest member read.
class ImageReading : public ImageSink {
public:
    ImageReading(Report& imageReport, Progress& walkProgress) : report(imageReport), progress(walkProgress) {}

    void image(const std::string& path) override
    {
        ImagePlace place;
        place.path = path;
        errno = 0;
        if (!infoImage.open(path.c_str())) {
            unreadable(place, openFailure("cannot be opened"));
            return;
        }
        // The open waited for nothing; what it opened may no longer be the
        // regular file the walk saw (a name replaced by a FIFO, say).
        if (!infoImage.isRegularFile()) {
            (void)infoImage.open(nullptr);
            unreadable(place, "not a regular file");
            return;
        }
        progress.beforeOutput();
        report.image(place, infoImage, infoBuffer);
        progress.imageDone();
    }

    void archive(const std::string& path) override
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

    // A file named on the command line is told by its bytes: it is an
    // archive when it starts as one or its name ends in .zip, and its
    // directory reads; or, read or not (a damaged archive), when both hold
    // and it does not start as a D88 image. Any other file is an image. A
    // D88 image starts with a disk name, text without the bytes 03 to 05 of
    // an archive's first signature, and ends in no central directory.
    void named(const std::string& path) override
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

    void unreadable(const ImagePlace& place, const std::string& reason)
    {
        progress.hide();
        // What went before stays before the note on standard error, also
        // when both streams go to one file.
        standardOutput().flush();
        report.unreadable(place, reason);
        progress.imageDone();
        everyImageRead = false;
    }

    void unreadable(const std::string& path, const std::string& reason) override
    {
        ImagePlace place;
        place.path = path;
        unreadable(place, reason);
    }

    bool everyImageRead = true;

private:
    // The members that are images, in the directory's order; the archive
    // was counted as one image found, and stands for their number now.
    void readArchive(const std::string& path, ZipStatus status)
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
            (void)infoImage.open(bytes);
            progress.beforeOutput();
            report.image(place, infoImage, infoBuffer);
            // The reader lets go of the bytes before the next member's.
            (void)infoImage.open(nullptr);
            progress.imageDone();
        }
        archiveFile.close();
    }

    Report& report;
    Progress& progress;
    ArchiveFile archiveFile;
    ZipArchive zip;
    std::vector<std::uint8_t> memberBytes;
};

}  // namespace

// cppcheck-suppress constParameter ; the argument vector as main hands it on
int runInfo(int argc, char* argv[])
{
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.help) {
        standardOutput().write(helpText);
        return checkOutput(0);
    }
    if (line.version) {
        standardOutput().write(versionLine);
        return 0;
    }
    if (!line.problem.empty()) {
        return commandLineError(line.problem);
    }

    std::unique_ptr<Report> report;
    if (line.summary) {
        report = std::make_unique<SummaryReport>();
    } else if (line.json) {
        report = std::make_unique<JsonReport>();
    } else {
        report = std::make_unique<FullReport>(line.tracks);
    }
    Progress progress;
    ImageReading reading(*report, progress);
    CollectionWalk walk(reading, progress);
    for (const std::string& path : line.paths) {
        walk.walkPath(path);
    }
    // The last image is closed before the totals, so that none stays open.
    (void)infoImage.open(nullptr);
    progress.hide();
    report->finish();
    return checkOutput(reading.everyImageRead && walk.everyFolderRead() ? 0 : 1);
}
