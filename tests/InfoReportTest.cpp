// d88info's reports on their own: facts made by hand, as the walk would
// gather them, and the exact lines each report makes of them. No image is
// read here; a report that needed one could not pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "info/report/FullReport.h"
#include "info/report/JsonReport.h"
#include "info/report/SummaryReport.h"
#include "rules/CutTable.h"

namespace {

using Stop = ReadOutcome::Stop;

// ---- Facts by hand -----------------------------------------------------------

void setName(DiskFacts& disk, std::string_view bytes)
{
    // The whole field is zeroed before the copy, so a name shorter than the field ends in zero
    // bytes and nothing of an earlier name is left behind it when a disk is renamed.
    std::memset(disk.name, 0, sizeof disk.name);
    // The copy takes at most nameLength bytes, so a longer name is cut and cannot run past the
    // field. A string_view made from a plain literal ends at the literal's first zero byte, so a
    // name with a zero inside would need an explicit length.
    std::memcpy(disk.name, bytes.data(), std::min(bytes.size(), std::size_t{DiskHeader::nameLength}));
}

// Replaces a disk's list of present tracks. The count and the first entries are written and later
// entries keep their old values: after setPresent(disk, {}) on a disk of track 0 the count is 0
// while entry 0 still holds 0. Readers must therefore go by presentCount. The length is not
// checked against the array, so the caller has to stay within it.
void setPresent(DiskFacts& disk, const std::vector<std::int32_t>& tracks)
{
    // This is what makes a shorter list replace a longer one, since the entries past it are not
    // cleared.
    disk.presentCount = static_cast<std::int32_t>(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        disk.presentTracks[i] = tracks[i];
    }
}

// A disk of one track, track 0, with its boot sector; its whole table holds
// track offsets.
DiskFacts diskOf(DiskKind kind, unsigned bootByte, std::string_view name)
{
    // The common start of the disk builders here: diskB, otherDisk, noBootDisk and diskA all begin
    // with these facts and change what sets them apart. Fields not set here, such as the media
    // type, the reserved bytes and the write protection, keep their defaults, which the reports
    // show as 0x00 (2D), no reserved bytes and false.
    DiskFacts disk;
    // 960 bytes are the 688 (0x2B0) of the disk header and one sector of track 0, 16 bytes of
    // header and 256 of data. The number comes back in the expected texts and as the step between
    // disks in imageOf.
    disk.size = 960;
    setName(disk, name);
    // A table of full length makes the full report leave out its "track table" line. The cases
    // that want that line shorten tableLength and move firstTrackStart along with it.
    disk.tableLength = DiskHeader::trackCount;
    disk.firstTrackStart = DiskHeader::size;
    setPresent(disk, {0});
    // The kind and the boot byte are stored independently, and nothing here checks that they
    // agree. The reports take the byte's value from one and the wording from the other, so a
    // caller has to pass a fitting pair, such as diskB with 0x7F.
    disk.kind = kind;
    disk.bootByte = bootByte;
    return disk;
}

// The default name lets most cases write diskB() and share diskBLines or diskBJson. Cases about
// names pass their own bytes, in code page 932 or in no valid encoding at all.
DiskFacts diskB(std::string_view name = "DISK B") { return diskOf(DiskKind::diskB, 0x7F, name); }
// Its boot byte of 0x00 is a byte that was read, which JSON gives as 0. A disk without a boot
// sector also stores 0, but there the kind makes the JSON null.
DiskFacts otherDisk(std::string_view name = "OTHER") { return diskOf(DiskKind::passedOver, 0x00, name); }

// Builds the outcome of a read that ended early. The count is the number of bytes read before the
// stop, so its default of 0 suits a cut whose first sector already failed. The fields that some
// stops need besides, trackOffset for a track outside the disk and got and wanted for a short
// sector, are set by the caller afterwards.
ReadOutcome stoppedAt(Stop stop, std::int32_t track, std::int32_t r, std::int32_t count = 0)
{
    ReadOutcome read;
    read.count = count;
    read.stop = stop;
    // Cylinder and head follow from the track number, two heads to a cylinder: track 31 gives C 15
    // H 1 and track 28 gives C 14 H 0. The expected problem lines and the JSON "stop" objects
    // depend on this split.
    read.at = {track, track / 2, track % 2, r};
    return read;
}

// No boot sector: track 0 is not in the table, only track 1.
DiskFacts noBootDisk(const ReadOutcome& boot = stoppedAt(Stop::trackAbsent, 0, 1), std::string_view name = "NO BOOT")
{
    // The 0 passed as boot byte is a filler. With this kind the full report says "none readable"
    // and the JSON gives null, so the value must not show up in any expected text.
    DiskFacts disk = diskOf(DiskKind::noBootSector, 0, name);
    // Replaces the track 0 that diskOf put in, so that the list agrees with the default outcome,
    // which says track 0 is absent. Cases that pass another outcome keep track 1 unless they call
    // setPresent again.
    setPresent(disk, {1});
    // The reports turn this outcome into the reason under the boot sector line and into
    // "bootProblem", with the same wording they use for a cut that stops.
    disk.boot = boot;
    return disk;
}

// A Disk A as the black-box tests' diskA() builds it, every cut complete.
DiskFacts diskA(std::string_view name = "DISK A")
{
    // Starts from the one-track disk and then replaces its size and track list and fills in its
    // cuts. firstTrackStart and the table length stay as diskOf set them, so no track table line
    // is expected for a Disk A.
    DiskFacts disk = diskOf(DiskKind::diskA, 0xF3, name);
    // 22720 is the 960 bytes of a disk with one sector in track 0 plus five tracks, 28 to 32, of
    // 16 sectors at 272 bytes: 960 + 5 * 4352. It also becomes the offset of whatever disk follows
    // in imageOf.
    disk.size = 22720;
    setPresent(disk, {0, 28, 29, 30, 31, 32});
    CutRequest cuts[maxDiskACuts];
    // The requests come from the program's own cut table, so the names, places and lengths in the
    // expected texts are checked against that table too. A change there shows up in these tests.
    disk.cutCount = listDiskACuts(cuts);
    for (std::int32_t i = 0; i < disk.cutCount; ++i) {
        disk.cuts[i].cut = cuts[i];
        // A full count is what makes a run complete here: DRIVER gets 2560 of 2560 bytes. The
        // state is left at its default, which the reports show as "complete".
        disk.cuts[i].run.count = cuts[i].length;
    }
    return disk;
}

// The cuts by their place in d88cut's order.
enum CutIndex { driver, mus00, mus01, mus02, mus03, mus04 };

// Changes one cut of a copy: the disk is taken by value and returned, so calls can be chained and
// the caller's disk stays as it was. The state and the outcome are not checked against each other.
// The cases pair notCut with a count of 0, and shortRun with a count above 0 and below the cut's
// length.
DiskFacts withCut(DiskFacts disk, CutIndex cut, CutState state, const ReadOutcome& run)
{
    // The enumerator is used directly as an index, so CutIndex must keep the order in which
    // listDiskACuts fills its array. If the two drifted apart, a case would damage another cut
    // than the one its text names.
    disk.cuts[cut].state = state;
    disk.cuts[cut].run = run;
    return disk;
}

// The disks one after another in the file, as the walk gives them.
ImageFacts imageOf(const std::string& path, std::vector<DiskFacts> disks)
{
    // Gives each disk its index and offset, overwriting whatever the builders left there, and sums
    // the sizes into the image's size. For diskA, diskB and otherDisk the offsets are 0, 22720 and
    // 23680 and the image's size is 24640. With no disks the size is 0, which is a known size and
    // not an unknown one.
    ImageFacts facts;
    facts.place.path = path;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < disks.size(); ++i) {
        disks[i].index = static_cast<std::int32_t>(i);
        // The running sum is kept in 64 bits and narrowed for the disk's offset. The images built
        // here are far below 4 GiB, so nothing is lost.
        disks[i].offset = static_cast<std::uint32_t>(offset);
        offset += disks[i].size;
    }
    // The image's size is a fact of its own beside the disks' sizes. Cases that need another one,
    // or none, change it after this call.
    facts.size = offset;
    facts.disks = std::move(disks);
    return facts;
}

// A place inside an archive. The text is the name as shown and the raw bytes are the name as the
// archive holds it; the JSON takes "member" from the first and "memberHex" from the second.
// Callers must give both, and for a name of plain ASCII they are the same.
ImagePlace memberOf(const std::string& archive, const std::string& text, const std::string& raw)
{
    ImagePlace place;
    place.path = archive;
    // The flag is set along with the member. With the flag and no member, a place means the
    // archive itself, and the notes then say "cannot read the archive" and not "the image".
    place.archive = true;
    place.member = MemberName{text, raw};
    return place;
}

// Swaps the whole place, so the path that was given to imageOf is lost; that is why many callers
// pass just "x" there. The disks and the size stay as they were.
ImageFacts inMember(ImageFacts facts, const ImagePlace& place)
{
    facts.place = place;
    return facts;
}

// A sector header with the fields the listing looks at. The data size does not follow from the
// size code n: it stays 256 unless given, which lets a case set the two against each other.
// sectorCount is the number of sectors this header claims for its track, and need not match how
// many headers the case makes.
SectorHeader header(std::uint8_t c, std::uint8_t h, std::uint8_t r, std::uint8_t n, std::uint16_t sectorCount,
                    std::uint16_t dataSize = 256)
{
    SectorHeader sector;
    sector.c = c;
    sector.h = h;
    sector.r = r;
    sector.n = n;
    sector.sectorCount = sectorCount;
    sector.dataSize = dataSize;
    return sector;
}

// A track whose headers and data fill exactly the space up to the next
// track.
TrackFacts trackOf(std::int32_t track, std::uint32_t offset, std::vector<SectorHeader> headers)
{
    // The end is derived from the headers and not given: one sector of 256 bytes at 0x2B0 ends at
    // 0x2B0 + 16 + 256 = 0x3C0. Cases about too little or too much room overwrite the end after
    // this call. With no headers the end equals the offset.
    TrackFacts facts;
    facts.track = track;
    facts.offset = offset;
    facts.end = offset;
    for (const SectorHeader& sector : headers) {
        facts.end += static_cast<std::uint32_t>(SectorHeader::size + sector.dataSize);
    }
    // The move comes after the loop because the loop still reads the headers; moving them earlier
    // would leave the end at the offset.
    facts.headers = std::move(headers);
    return facts;
}

// Writes a number as the reports show offsets, with uppercase digits and no leading zeros: 22720
// becomes 0x58C0. Even a 64-bit value needs 19 characters with its prefix and final zero, so the
// buffer of 32 holds it.
std::string hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lX", value);
    return text;
}

// ---- The full report -------------------------------------------------------

// The full report's lines of a Disk A's cuts, one entry per cut; a case
// replaces those its facts change. Facts made by hand carry no hash, so
// the hash column stands empty.
struct CutLines {
    // Each member starts as the line of a complete cut, so a fresh CutLines describes diskA() as
    // built. A case assigns a member to replace the line, or appends to it when the cut stays
    // complete and gets a further line below it.
    std::string driver = line("DRIVER  track 28 sector 7   2560 bytes", "complete\n");
    std::string mus00 = line("MUS00   track 29 sector 11  4608 bytes", "complete\n");
    std::string mus01 = line("MUS01   track 30 sector 13  1792 bytes", "complete\n");
    std::string mus02 = line("MUS02   track 31 sector 4   1536 bytes", "complete\n");
    std::string mus03 = line("MUS03   track 31 sector 10   768 bytes", "complete\n");
    std::string mus04 = line("MUS04   track 31 sector 13  2304 bytes", "complete\n");

    // Puts 17 spaces where a hash would stand, with two more on either side. The replaced lines in
    // the cases therefore have 21 spaces between "bytes" and their state. The cut's part is
    // already padded by hand to one width, 38 characters, and the state brings its own line end.
    static std::string line(const std::string& cut, const std::string& state)
    {
        return "    " + cut + "  " + std::string(17, ' ') + "  " + state;
    }

    // Joins the entries in the order of the cut table. No separator is added, so an entry must end
    // each of its lines itself, the indented reason lines included.
    std::string text() const
    {
        return "  cuts, in d88cut's order:\n" + driver + mus00 + mus01 + mus02 + mus03 + mus04;
    }
};

// The blank line at the start belongs to the disk and not to the line before it, which is how
// several disks stand apart in one report. The tracks 28 to 32 appear as one range because their
// numbers follow one another. The text holds for a Disk A that comes first, at offset 0.
const std::string diskAHead = "\nDisk 0 \"DISK A\"\n"
                              "  offset 0 (0x0), 22720 bytes, media type 0x00 (2D)\n"
                              "  6 tracks present: 0, 28-32\n"
                              "  boot sector: first byte 0xF3, Disk A: d88cut cuts its files\n";


// The part of a Disk B's text below its title. The title is left out so that the cases about names
// can put their own in front of the same three lines.
const std::string diskBLines = "  offset 0 (0x0), 960 bytes, media type 0x00 (2D)\n"
                               "  1 track present: 0\n"
                               "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n";

// Ends before the reason, which each case adds as its own line, indented by four spaces, to match
// the outcome it passed to noBootDisk.
const std::string noBootLines = "  offset 0 (0x0), 960 bytes, media type 0x00 (2D)\n"
                                "  1 track present: 1\n"
                                "  boot sector: none readable, d88cut passes the disk over\n";

// The text of a Disk B of diskB() at its place among many.
std::string diskBText(int index, unsigned long offset)
{
    // Gives the title as well, since both the index and the offset change from disk to disk: index
    // 1 at 960 reads "offset 960 (0x3C0)".
    return "\nDisk " + std::to_string(index) + " \"DISK B\"\n  offset " + std::to_string(offset) + " (" +
           hex(offset) + "), 960 bytes, media type 0x00 (2D)\n  1 track present: 0\n"
           "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n";
}

// One image, whether tracks were asked for, and the whole report expected. The text is compared in
// full, so a case fixes the line order and the spacing along with the wording.
struct FullCase {
    std::string name;
    ImageFacts facts;
    bool tracks;
    std::string text;
};

// Builds the cases of the full report, from an empty image through cuts, boot sectors, track
// tables and names to the track listing. Most of them change a single fact of a standard disk, so
// a failing case points at the line that this fact controls.
std::vector<FullCase> fullCases()
{
    std::vector<FullCase> cases;
    // The flag comes last and defaults to false, so just the cases at the end that ask for a
    // listing have to give it.
    const auto add = [&cases](const std::string& name, const ImageFacts& facts, const std::string& text,
                              bool tracks = false) { cases.push_back({name, facts, tracks, text}); };

    add("no disks", imageOf("image.d88", {}), "image.d88: no disks (the file is shorter than a disk header)\n");
    add("Disk A, every cut complete", imageOf("image.d88", {diskA()}),
        "image.d88: 1 disk\n" + diskAHead + CutLines().text());
    {
        // The stop is at MUS02's own first sector, so nothing is read and the report says that no
        // file is written. Track 31 and R 4 give "C 15 H 1 R 4"; the N 1 is added by the report,
        // as the outcome holds no size code.
        CutLines lines;
        lines.mus02 = "    MUS02   track 31 sector 4   1536 bytes                     not cut, first sector unreadable\n"
                      "              no sector C 15 H 1 R 4 N 1 with data in track 31\n"
                      "              d88cut writes no MUS02\n";
        add("a cut not made: its first sector is missing",
            imageOf("image.d88", {withCut(diskA(), mus02, CutState::notCut, stoppedAt(Stop::sectorMissing, 31, 4))}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }
    {
        CutLines lines;
        // MUS01 starts at sector 13 of track 30: sectors 13 to 16 give 4 * 256 = 1024 bytes, and
        // the run goes on to track 31 sector 1, which is missing. The zero bytes are the rest of
        // its length, 1792 - 1024 = 768.
        lines.mus01 = "    MUS01   track 30 sector 13  1792 bytes                     ends early at track 31 sector 1\n"
                      "              no sector C 15 H 1 R 1 N 1 with data in track 31\n"
                      "              d88cut writes the 1024 bytes read, then 768 zero bytes\n";
        add("a run that ends at a missing sector",
            imageOf("image.d88",
                    {withCut(diskA(), mus01, CutState::shortRun, stoppedAt(Stop::sectorMissing, 31, 1, 1024))}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }
    {
        // MUS00 starts at sector 11, so sectors 11 and 12 give 512 bytes before the short sector
        // 13. The 128 bytes that sector does hold are named in the reason but not counted as read:
        // the padding is 4608 - 512 = 4096.
        ReadOutcome run = stoppedAt(Stop::sectorShort, 29, 13, 512);
        run.got = 128;
        run.wanted = 256;
        CutLines lines;
        lines.mus00 = "    MUS00   track 29 sector 11  4608 bytes                     ends early at track 29 sector 13\n"
                      "              sector C 14 H 1 R 13 N 1 of track 29 holds only 128 of 256 bytes\n"
                      "              d88cut writes the 512 bytes read, then 4096 zero bytes\n";
        add("a run that ends at a short sector",
            imageOf("image.d88", {withCut(diskA(), mus00, CutState::shortRun, run)}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }
    {
        // MUS04 takes sectors 13 to 16 of track 31, 1024 bytes, and needs track 32 for the rest.
        // The stop is placed at the first sector of the next track, and 2304 - 1024 = 1280 zero
        // bytes follow.
        CutLines lines;
        lines.mus04 = "    MUS04   track 31 sector 13  2304 bytes                     ends early at track 32 sector 1\n"
                      "              track 32 is not in the image\n"
                      "              d88cut writes the 1024 bytes read, then 1280 zero bytes\n";
        add("a run that ends at an absent track",
            imageOf("image.d88",
                    {withCut(diskA(), mus04, CutState::shortRun, stoppedAt(Stop::trackAbsent, 32, 1, 1024))}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }
    {
        // The same stop as in the case before, but with a track that is in the table and points
        // past the disk. The reason needs the table's offset, so trackOffset has to be set;
        // 0xABCDE is 703710, far beyond the disk's 22720 bytes.
        ReadOutcome run = stoppedAt(Stop::trackOutsideDisk, 32, 1, 1024);
        run.trackOffset = 0xABCDE;
        CutLines lines;
        lines.mus04 = "    MUS04   track 31 sector 13  2304 bytes                     ends early at track 32 sector 1\n"
                      "              track 32 starts outside the disk, at 0xABCDE\n"
                      "              d88cut writes the 1024 bytes read, then 1280 zero bytes\n";
        add("a run that ends at a track outside the disk",
            imageOf("image.d88", {withCut(diskA(), mus04, CutState::shortRun, run)}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }
    {
        // The table holds tracks 0 to 163, so 164 is the first number past it. The cut's line
        // still shows track 31 sector 10, because that comes from the request, while the reason
        // comes from the place where the read stopped.
        CutLines lines;
        lines.mus03 = "    MUS03   track 31 sector 10   768 bytes                     not cut, first sector unreadable\n"
                      "              track 164 is past the end of the track table\n"
                      "              d88cut writes no MUS03\n";
        add("a cut whose track is past the table",
            imageOf("image.d88",
                    {withCut(diskA(), mus03, CutState::notCut, stoppedAt(Stop::trackOutsideTable, 164, 10))}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }
    {
        // Two faults in one disk, at both ends of the list, with complete cuts between them. Each
        // reason must stand directly under its own cut, and the cuts after a fault must still be
        // shown.
        ReadOutcome outside = stoppedAt(Stop::trackOutsideDisk, 28, 7);
        outside.trackOffset = 0x9000;
        CutLines lines;
        lines.driver = "    DRIVER  track 28 sector 7   2560 bytes                     not cut, first sector unreadable\n"
                       "              track 28 starts outside the disk, at 0x9000\n"
                       "              d88cut writes no DRIVER\n";
        // Sectors 13, 14 and 15 give 768 bytes before the missing sector 16, so 2304 - 768 = 1536
        // zero bytes remain.
        lines.mus04 = "    MUS04   track 31 sector 13  2304 bytes                     ends early at track 31 sector 16\n"
                      "              no sector C 15 H 1 R 16 N 1 with data in track 31\n"
                      "              d88cut writes the 768 bytes read, then 1536 zero bytes\n";
        // The second call has to work on the result of the first; starting again from diskA()
        // would lose the driver's fault.
        DiskFacts disk = withCut(diskA(), driver, CutState::notCut, outside);
        disk = withCut(disk, mus04, CutState::shortRun, stoppedAt(Stop::sectorMissing, 31, 16, 768));
        add("the first and the last cut fail", imageOf("image.d88", {disk}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }

    {
        // A copied sector's line names its status and mark, never its
        // density: single density alone is plain.
        SectorHeader crcError;
        // Sector 7 of track 28 is the first sector of DRIVER. The report reads the number from the
        // header and the track from the entry in flagged that holds it.
        crcError.r = 7;
        crcError.status = 0xB0;
        crcError.density = SectorHeader::singleDensity;
        SectorHeader deleted;
        deleted.r = 12;
        deleted.deleted = SectorHeader::deletedMark;
        deleted.density = SectorHeader::singleDensity;
        DiskFacts disk = diskA();
        // A flagged sector is one that is copied in spite of its status or mark, so the cut stays
        // complete and its own line does not change.
        disk.cuts[driver].flagged = {{28, crcError}};
        disk.cuts[mus00].flagged = {{29, deleted}};
        CutLines lines;
        // Appended and not assigned: the sector's line comes below the unchanged line of the
        // complete cut.
        lines.driver += "              copies sector 7 of track 28: data CRC error (status 0xB0)\n";
        lines.mus00 += "              copies sector 12 of track 29: deleted-data mark\n";
        add("copied sectors of single density", imageOf("image.d88", {disk}),
            "image.d88: 1 disk\n" + diskAHead + lines.text());
    }
    {
        // The media type is shown as a number and as a name: 0x20 is 2HD, while the default 0x00
        // in the other cases is 2D.
        DiskFacts disk = diskB();
        disk.mediaType = 0x20;
        add("Disk B", imageOf("image.d88", {disk}),
            "image.d88: 1 disk\n\nDisk 0 \"DISK B\"\n"
            "  offset 0 (0x0), 960 bytes, media type 0x20 (2HD)\n"
            "  1 track present: 0\n"
            "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n");
    }
    // Shows that the boot byte is printed as found: 0xE5 here and 0x00 for otherDisk() get the
    // same wording after it.
    add("passed over", imageOf("image.d88", {diskOf(DiskKind::passedOver, 0xE5, "OTHER")}),
        "image.d88: 1 disk\n\nDisk 0 \"OTHER\"\n"
        "  offset 0 (0x0), 960 bytes, media type 0x00 (2D)\n"
        "  1 track present: 0\n"
        "  boot sector: first byte 0xE5, not a Disk A or B: d88cut passes it over\n");
    add("no boot sector: track 0 absent", imageOf("image.d88", {noBootDisk()}),
        "image.d88: 1 disk\n\nDisk 0 \"NO BOOT\"\n" + noBootLines + "    track 0 is not in the image\n");
    // The reason names the sector that was looked for, R 1 of track 0 with N 1, even though the
    // disk's track list still holds just track 1. The report goes by the outcome and does not
    // check it against the list.
    add("no boot sector: no such sector", imageOf("image.d88", {noBootDisk(stoppedAt(Stop::sectorMissing, 0, 1))}),
        "image.d88: 1 disk\n\nDisk 0 \"NO BOOT\"\n" + noBootLines +
            "    no sector C 0 H 0 R 1 N 1 with data in track 0\n");
    {
        // The reason takes its numbers from got and wanted, so both have to be set for this stop.
        ReadOutcome boot = stoppedAt(Stop::sectorShort, 0, 1, 128);
        boot.got = 128;
        boot.wanted = 256;
        add("no boot sector: a short one", imageOf("image.d88", {noBootDisk(boot)}),
            "image.d88: 1 disk\n\nDisk 0 \"NO BOOT\"\n" + noBootLines +
                "    sector C 0 H 0 R 1 N 1 of track 0 holds only 128 of 256 bytes\n");
    }
    {
        ReadOutcome boot = stoppedAt(Stop::trackOutsideDisk, 0, 1);
        boot.trackOffset = 0x9000;
        add("no boot sector: track 0 outside the disk", imageOf("image.d88", {noBootDisk(boot)}),
            "image.d88: 1 disk\n\nDisk 0 \"NO BOOT\"\n" + noBootLines +
                "    track 0 starts outside the disk, at 0x9000\n");
    }
    {
        DiskFacts disk = noBootDisk();
        // An empty list has its own wording, "no tracks present", in place of a count followed by
        // nothing.
        setPresent(disk, {});
        add("no tracks present", imageOf("image.d88", {disk}),
            "image.d88: 1 disk\n\nDisk 0 \"NO BOOT\"\n"
            "  offset 0 (0x0), 960 bytes, media type 0x00 (2D)\n"
            "  no tracks present\n"
            "  boot sector: none readable, d88cut passes the disk over\n"
            "    track 0 is not in the image\n");
    }
    {
        DiskFacts disk = diskB();
        // Covers the forms a list can take: a pair at the start (0-1), single tracks (3 and 163)
        // and a pair in the middle (5-6). The count before them is of tracks, 6, and not of the
        // four groups.
        setPresent(disk, {0, 1, 3, 5, 6, 163});
        add("tracks present as ranges", imageOf("image.d88", {disk}),
            "image.d88: 1 disk\n\nDisk 0 \"DISK B\"\n"
            "  offset 0 (0x0), 960 bytes, media type 0x00 (2D)\n"
            "  6 tracks present: 0-1, 3, 5-6, 163\n"
            "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n");
    }
    // A table that ends early because the first track's data starts inside its space. The length
    // and the offset are two separate facts, so each row has to keep them matching.
    struct Table {
        std::int32_t length;
        std::uint32_t firstTrack;
        std::string line;
    };
    // The table starts at 0x20 with four bytes an entry, so 163 entries end at 0x20 + 4 * 163 =
    // 0x2AC and 160 at 0x2A0. The first row leaves out a single entry and checks the singular
    // "entry 163 is not a track"; the others check the range.
    const Table tables[] = {
        {163, 0x2AC,
         "  track table: 163 entries, ending where the first track starts (0x2AC); entry 163 is not a track\n"},
        {162, 0x2A8,
         "  track table: 162 entries, ending where the first track starts (0x2A8); entries 162-163 are not "
         "tracks\n"},
        {160, 0x2A0,
         "  track table: 160 entries, ending where the first track starts (0x2A0); entries 160-163 are not "
         "tracks\n"},
    };
    for (const Table& table : tables) {
        DiskFacts disk = diskB();
        disk.tableLength = table.length;
        disk.firstTrackStart = table.firstTrack;
        add("a track table of " + std::to_string(table.length) + " entries", imageOf("image.d88", {disk}),
            "image.d88: 1 disk\n\nDisk 0 \"DISK B\"\n"
            "  offset 0 (0x0), 960 bytes, media type 0x00 (2D)\n"
            "  1 track present: 0\n" +
                table.line + "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n");
    }

    // Three kinds of disk in one image, with offsets that add up: the second starts at 22720 after
    // the Disk A and the third 960 bytes later, at 23680. Just the Disk A has a list of cuts.
    add("three disks one after another", imageOf("image.d88", {diskA(), diskB(), otherDisk()}),
        "image.d88: 3 disks\n" + diskAHead + CutLines().text() +
            "\nDisk 1 \"DISK B\"\n"
            "  offset 22720 (0x58C0), 960 bytes, media type 0x00 (2D)\n"
            "  1 track present: 0\n"
            "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n"
            "\nDisk 2 \"OTHER\"\n"
            "  offset 23680 (0x5C80), 960 bytes, media type 0x00 (2D)\n"
            "  1 track present: 0\n"
            "  boot sector: first byte 0x00, not a Disk A or B: d88cut passes it over\n");
    // The two sides of the limit: an image of 63 disks gets no note, one of 64 gets it under the
    // first line. The note appears once the limit is reached, since the report cannot tell a full
    // directory from one that was cut off.
    for (const int count : {63, 64}) {
        std::string text = "image.d88: " + std::to_string(count) + " disks\n";
        if (count == 64) {
            text += "(an image's directory holds at most 64 disks; d88cut visits none after them)\n";
        }
        for (int i = 0; i < count; ++i) {
            // The builder's disks are 960 bytes each, so the offset expected for disk i is i *
            // 960, with the last of 64 at 60480.
            text += diskBText(i, 960UL * static_cast<unsigned long>(i));
        }
        // The copies are identical; it is imageOf that gives them their different indexes and
        // offsets.
        const std::vector<DiskFacts> disks(static_cast<std::size_t>(count), diskB());
        add(std::to_string(count) + " disks", imageOf("image.d88", disks), text);
    }

    add("a member of an archive",
        inMember(imageOf("image.d88", {diskB()}),
                 memberOf("box/set.zip", "disk.d88", "disk.d88")),
        "box/set.zip (member disk.d88): 1 disk\n\nDisk 0 \"DISK B\"\n" + diskBLines);
    // Both parts of the place are escaped. An escape character or a line end printed as it is
    // could change the terminal or break the line in two, so they come out as \x1B and \x0A.
    add("a member's name and its archive's path escaped",
        inMember(imageOf("image.d88", {diskB()}),
                 memberOf("a\x1B[2J.zip", "b\n.d88", "b\n.d88")),
        "a\\x1B[2J.zip (member b\\x0A.d88): 1 disk\n\nDisk 0 \"DISK B\"\n" + diskBLines);
    // Which bytes of a path are escaped: the tab, 0x7F, and the pair C2 85, which is the control
    // U+0085 in UTF-8. The three bytes of a printable character pass unchanged, and so does the
    // lone 0xFF, which is no valid UTF-8.
    add("a path with control characters",
        imageOf("tab\there\x7F\xC2\x85\xE6\x97\xA5\xFF.d88", {diskB()}),
        "tab\\x09here\\x7F\\xC2\\x85\xE6\x97\xA5\xFF.d88: 1 disk\n\nDisk 0 \"DISK B\"\n" + diskBLines);

    add("a Shift_JIS name shown as its characters", imageOf("image.d88", {diskB("\x83\x65\x83\x58\x83\x67")}),
        "image.d88: 1 disk\n\nDisk 0 \"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\"\n" + diskBLines);
    // Mixes the two rules in one name: the two-byte character is shown as UTF-8 while the control
    // byte becomes \x01 and the quote and backslash get a backslash, so that the name's closing
    // quote stays clear.
    add("a Shift_JIS name with a control character, quote and backslash",
        imageOf("image.d88", {diskB("\x01\x82\xA0\"\\")}),
        "image.d88: 1 disk\n\nDisk 0 \"\\x01\xE3\x81\x82\\\"\\\\\"\n" + diskBLines);
    // One undecodable part makes the whole name raw: each byte from 0x80 up is shown as an escape.
    // The final 0x83 would start a two-byte character but has no second byte.
    add("a name that is not code page 932", imageOf("image.d88", {diskB("A\x80\xFF\x83")}),
        "image.d88: 1 disk\n\nDisk 0 \"A\\x80\\xFF\\x83\"\n" + diskBLines);
    add("an ASCII name with a quote and a backslash", imageOf("image.d88", {diskB("say \"a\\b\"")}),
        "image.d88: 1 disk\n\nDisk 0 \"say \\\"a\\\\b\\\"\"\n" + diskBLines);
    // Sixteen characters are all shown, with none dropped for a final zero byte.
    add("a name of 16 bytes", imageOf("image.d88", {diskB("ABCDEFGHIJKLMNOP")}),
        "image.d88: 1 disk\n\nDisk 0 \"ABCDEFGHIJKLMNOP\"\n" + diskBLines);

    // With tracks, each disk's listing follows it, after its cuts; without,
    // none is shown, whatever the facts hold.
    {
        // Both disks get the same single-sector track, so the same listing text can be expected
        // twice. Its end, 0x3C0, is exactly the end of the 960-byte disk and of the one claimed
        // sector, so no note follows.
        DiskFacts b = diskB();
        b.tracks = {trackOf(0, 0x2B0, {header(0, 0, 1, 1, 1)})};
        DiskFacts a = diskA();
        a.tracks = {trackOf(0, 0x2B0, {header(0, 0, 1, 1, 1)})};
        const std::string listing = "  sectors of each track present:\n"
                                    "  track 0 at 0x2B0 in the disk, 1 sector:\n"
                                    "      1  C 0 H 0 R 1 N 1      256 bytes\n";
        add("tracks: each disk's listing after it", imageOf("image.d88", {a, b}),
            "image.d88: 2 disks\n" + diskAHead + CutLines().text() + listing +
                "\nDisk 1 \"DISK B\"\n"
                "  offset 22720 (0x58C0), 960 bytes, media type 0x00 (2D)\n"
                "  1 track present: 0\n"
                "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n" +
                listing,
            true);
        // The same facts as above without the flag. The headers are still there, so this fails if
        // the report decides by whether tracks were gathered and not by what was asked.
        add("no tracks asked: no listing", imageOf("image.d88", {a, b}),
            "image.d88: 2 disks\n" + diskAHead + CutLines().text() +
                "\nDisk 1 \"DISK B\"\n"
                "  offset 22720 (0x58C0), 960 bytes, media type 0x00 (2D)\n"
                "  1 track present: 0\n"
                "  boot sector: first byte 0x7F, Disk B: d88cut reports it and cuts nothing\n");
    }
    {
        DiskFacts disk = noBootDisk();
        setPresent(disk, {});
        // With tracks asked for and none present, the heading still appears with nothing below it,
        // after the reason for the missing boot sector.
        add("tracks: a disk without tracks", imageOf("image.d88", {disk}),
            "image.d88: 1 disk\n\nDisk 0 \"NO BOOT\"\n"
            "  offset 0 (0x0), 960 bytes, media type 0x00 (2D)\n"
            "  no tracks present\n"
            "  boot sector: none readable, d88cut passes the disk over\n"
            "    track 0 is not in the image\n"
            "  sectors of each track present:\n",
            true);
    }
    // An image without disks has no place for a listing, so the flag changes nothing and not even
    // the heading is shown.
    add("tracks: an image without disks", imageOf("image.d88", {}),
        "image.d88: no disks (the file is shorter than a disk header)\n", true);
    return cases;
}

TEST(FullReport, EveryFactIsShownAsItsLines)
{
    // One loop over all the cases. EXPECT_EQ does not stop it, so a single run shows every case
    // that fails, each under its name.
    for (const FullCase& c : fullCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fullReportText(c.facts, c.tracks), c.text);
    }
}

// The note on standard error for what cannot be read: the full report
// names no cause for an image of its own, the summary does; for a member
// or an archive both give it.
TEST(FullReport, NotesForWhatCannotBeReadNameItsPlace)
{
    // The same place and reason go to both note functions, with a text expected from each. The
    // texts carry no line end and no program name.
    struct Case {
        const char* name;
        ImagePlace place;
        std::string reason;
        std::string full;
        std::string summary;
    };
    // Neither an archive flag nor a member is set, which is what makes the notes say "cannot open
    // the image". This is also the one kind of place where the two notes differ.
    ImagePlace file;
    file.path = "missing.d88";
    ImagePlace control;
    control.path = "a\nb.d88";
    // The flag without a member stands for the archive as a whole, as when its directory cannot be
    // read.
    ImagePlace archive;
    archive.path = "cut.zip";
    archive.archive = true;
    const Case cases[] = {
        {"an image", file, "no such file or folder", "cannot open the image 'missing.d88'",
         "cannot open the image 'missing.d88': no such file or folder"},
        {"an image with a control character", control, "permission denied", "cannot open the image 'a\\x0Ab.d88'",
         "cannot open the image 'a\\x0Ab.d88': permission denied"},
        {"a member", memberOf("set.zip", "\x01.d88", "\x01.d88"),
         "unsupported compression method 12",
         "cannot read the image 'set.zip (member \\x01.d88)': unsupported compression method 12",
         "cannot read the image 'set.zip (member \\x01.d88)': unsupported compression method 12"},
        {"an archive", archive, "directory cannot be read: no end of central directory record",
         "cannot read the archive 'cut.zip': directory cannot be read: no end of central directory record",
         "cannot read the archive 'cut.zip': directory cannot be read: no end of central directory record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fullReportNote(c.place, c.reason), c.full);
        EXPECT_EQ(summaryNote(c.place, c.reason), c.summary);
    }
}

// ---- The track listing -----------------------------------------------------

struct ListingCase {
    // The listing is given without its heading, which the test adds, so an empty string here means
    // that the heading stands alone.
    const char* name;
    DiskFacts disk;
    std::string listing;
};

// A disk of the given tracks that ends well after them, so that each
// track's space ends at the next track.
DiskFacts diskWith(std::vector<TrackFacts> tracks, std::uint32_t size = 0x10000)
{
    // Builds on diskB() and changes its size and tracks. The size decides the wording of the
    // notes: a track whose end equals the disk's size is said to reach "the end of the disk", one
    // that ends before it "the next track". A case that wants the first passes track.end as the
    // size.
    DiskFacts disk = diskB();
    disk.size = size;
    disk.tracks = std::move(tracks);
    return disk;
}

std::vector<ListingCase> listingCases()
{
    std::vector<ListingCase> cases;
    // The heading is written even when the loop over tracks has nothing to do.
    cases.push_back({"no track present", diskWith({}), ""});
    {
        // No headers are given, and the flag alone must produce the line. Without it the same
        // facts would read as a track whose headers cannot be read, which is the case after this
        // one.
        TrackFacts outside;
        outside.track = 3;
        outside.offset = 0x9000;
        outside.outsideDisk = true;
        cases.push_back({"a track outside the disk", diskWith({outside}, 0x3C0),
                         "  track 3 at 0x9000 in the disk: starts outside the disk, not read\n"});
    }
    // The track lies inside the disk, yet no header came out of it. There is no count of sectors
    // in this line, since no header gave one.
    cases.push_back({"no header readable", diskWith({trackOf(5, 0x3C0, {})}),
                     "  track 5 at 0x3C0 in the disk: no sector header can be read\n"});
    {
        // Sixteen sectors reach two digits in both the position and R. The position is aligned to
        // the right and the ID is padded, so the byte counts stay in one column from sector 9 to
        // sector 10.
        std::vector<SectorHeader> headers;
        for (std::uint8_t r = 1; r <= 16; ++r) {
            headers.push_back(header(14, 1, r, 1, 16));
        }
        cases.push_back({"a whole track of 16 sectors", diskWith({trackOf(29, 0x2B0, headers)}),
                         "  track 29 at 0x2B0 in the disk, 16 sectors:\n"
                         "      1  C 14 H 1 R 1 N 1     256 bytes\n"
                         "      2  C 14 H 1 R 2 N 1     256 bytes\n"
                         "      3  C 14 H 1 R 3 N 1     256 bytes\n"
                         "      4  C 14 H 1 R 4 N 1     256 bytes\n"
                         "      5  C 14 H 1 R 5 N 1     256 bytes\n"
                         "      6  C 14 H 1 R 6 N 1     256 bytes\n"
                         "      7  C 14 H 1 R 7 N 1     256 bytes\n"
                         "      8  C 14 H 1 R 8 N 1     256 bytes\n"
                         "      9  C 14 H 1 R 9 N 1     256 bytes\n"
                         "     10  C 14 H 1 R 10 N 1    256 bytes\n"
                         "     11  C 14 H 1 R 11 N 1    256 bytes\n"
                         "     12  C 14 H 1 R 12 N 1    256 bytes\n"
                         "     13  C 14 H 1 R 13 N 1    256 bytes\n"
                         "     14  C 14 H 1 R 14 N 1    256 bytes\n"
                         "     15  C 14 H 1 R 15 N 1    256 bytes\n"
                         "     16  C 14 H 1 R 16 N 1    256 bytes\n"});
    }
    // The second track starts at 0x3C0, right where the first one's sector ends (0x2B0 + 272), so
    // neither track has a note about its space.
    cases.push_back({"tracks in order, one sector each",
                     diskWith({trackOf(0, 0x2B0, {header(0, 0, 1, 1, 1)}), trackOf(1, 0x3C0, {header(0, 1, 1, 1, 1)})}),
                     "  track 0 at 0x2B0 in the disk, 1 sector:\n"
                     "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                     "  track 1 at 0x3C0 in the disk, 1 sector:\n"
                     "      1  C 0 H 1 R 1 N 1      256 bytes\n"});
    // A size code N means 128 * 2^N bytes, and the note appears when the header's data size is
    // another. N 2 means 512 against 256. N 23 gives 1073741824, the largest the listing still
    // puts into bytes, and N 24 and 255 are "no real size". N 0 with 128 bytes agrees and has no
    // note; with 0 bytes it has one.
    cases.push_back({"size codes against data sizes",
                     diskWith({trackOf(0, 0x2B0,
                                       {header(0, 0, 1, 2, 6, 256), header(0, 0, 2, 0, 6, 128),
                                        header(0, 0, 3, 23, 6, 16), header(0, 0, 4, 24, 6, 16),
                                        header(0, 0, 5, 255, 6, 65535), header(0, 0, 6, 0, 6, 0)})}),
                     "  track 0 at 0x2B0 in the disk, 6 sectors:\n"
                     "      1  C 0 H 0 R 1 N 2      256 bytes  size code N 2 means 512 bytes\n"
                     "      2  C 0 H 0 R 2 N 0      128 bytes\n"
                     "      3  C 0 H 0 R 3 N 23      16 bytes  size code N 23 means 1073741824 bytes\n"
                     "      4  C 0 H 0 R 4 N 24      16 bytes  size code N 24 is no real size\n"
                     "      5  C 0 H 0 R 5 N 255  65535 bytes  size code N 255 is no real size\n"
                     "      6  C 0 H 0 R 6 N 0        0 bytes  size code N 0 means 128 bytes\n"});
    // A search takes the first sector whose whole ID fits, so a later one with the same ID is
    // never reached. All four values count: the fifth sector repeats C, H and R of the first but
    // has N 0, and gets no note.
    cases.push_back({"the same ID twice",
                     diskWith({trackOf(0, 0x2B0,
                                       {header(0, 0, 1, 1, 5), header(0, 0, 2, 1, 5), header(0, 0, 1, 1, 5),
                                        header(0, 0, 2, 1, 5), header(0, 0, 1, 0, 5, 128)})}),
                     "  track 0 at 0x2B0 in the disk, 5 sectors:\n"
                     "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                     "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                     "      3  C 0 H 0 R 1 N 1      256 bytes  same ID as sector 1, so never found\n"
                     "      4  C 0 H 0 R 2 N 1      256 bytes  same ID as sector 2, so never found\n"
                     "      5  C 0 H 0 R 1 N 0      128 bytes\n"});
    // The third copy refers to sector 1 and not to sector 2, because the first one is what a
    // search finds.
    cases.push_back({"the same ID three times in a row",
                     diskWith({trackOf(0, 0x2B0,
                                       {header(0, 0, 1, 1, 4), header(0, 0, 1, 1, 4), header(0, 0, 1, 1, 4),
                                        header(0, 0, 2, 1, 4)})}),
                     "  track 0 at 0x2B0 in the disk, 4 sectors:\n"
                     "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                     "      2  C 0 H 0 R 1 N 1      256 bytes  same ID as sector 1, so never found\n"
                     "      3  C 0 H 0 R 1 N 1      256 bytes  same ID as sector 1, so never found\n"
                     "      4  C 0 H 0 R 2 N 1      256 bytes\n"});
    // When a sector has both notes they stand on one line, the size code first and the repeated ID
    // after it.
    cases.push_back({"a size code note and the same ID",
                     diskWith({trackOf(0, 0x2B0, {header(0, 0, 1, 2, 2), header(0, 0, 1, 2, 2)})}),
                     "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
                     "      1  C 0 H 0 R 1 N 2      256 bytes  size code N 2 means 512 bytes\n"
                     "      2  C 0 H 0 R 1 N 2      256 bytes  size code N 2 means 512 bytes  same ID as sector 1, "
                     "so never found\n"});
    // The differing counts are listed once each, in the order they first appear: 3, 1, 1, 4
    // becomes "3, 1, 4".
    cases.push_back({"counts that disagree",
                     diskWith({trackOf(0, 0x2B0, {header(0, 0, 1, 1, 3), header(0, 0, 2, 1, 1),
                                                  header(0, 0, 3, 1, 1), header(0, 0, 4, 1, 4)})}),
                     "  track 0 at 0x2B0 in the disk, 4 sectors:\n"
                     "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                     "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                     "      3  C 0 H 0 R 3 N 1      256 bytes\n"
                     "      4  C 0 H 0 R 4 N 1      256 bytes\n"
                     "    the headers disagree on the number of sectors in the track: 3, 1, 4\n"});
    {
        TrackFacts track = trackOf(0, 0x2B0, {header(0, 0, 1, 1, 1)});
        // The sector needs 16 + 256 = 272 bytes and the track has room for 200, so 72 bytes run
        // over. The sector is still listed with its full size.
        track.end = 0x2B0 + 200;
        // One byte more than the track's end is enough to make this the next track's start and not
        // the disk's end. The case after it uses the end itself and expects the other wording, so
        // the pair fixes the comparison exactly.
        cases.push_back({"the last sector's data past the next track", diskWith({track}, track.end + 1),
                         "  track 0 at 0x2B0 in the disk, 1 sector:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "    the data of the last sector runs 72 bytes past the next track\n"});
        cases.push_back({"the last sector's data past the end of the disk", diskWith({track}, track.end),
                         "  track 0 at 0x2B0 in the disk, 1 sector:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "    the data of the last sector runs 72 bytes past the end of the disk\n"});
    }
    {
        // The third header is the next track's, with its own count: it
        // says nothing of this track's.
        TrackFacts track = trackOf(0, 0x2B0, {header(0, 0, 1, 1, 3), header(0, 0, 2, 1, 3), header(0, 1, 1, 1, 1)});
        // Leaves room for exactly two sectors of 272 bytes while the first two headers claim
        // three. All three headers are listed, and the note tells how many of them really belong
        // to the track's space.
        track.end = 0x2B0 + 2 * 272;
        cases.push_back({"more headers claimed than fit before the next track", diskWith({track}),
                         "  track 0 at 0x2B0 in the disk, 3 sectors:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                         "      3  C 0 H 1 R 1 N 1      256 bytes\n"
                         "    the headers give 3 sectors, but only 2 fit before the next track\n"});
        cases.push_back({"more headers claimed than fit before the disk's end", diskWith({track}, track.end),
                         "  track 0 at 0x2B0 in the disk, 3 sectors:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                         "      3  C 0 H 1 R 1 N 1      256 bytes\n"
                         "    the headers give 3 sectors, but only 2 fit before the end of the disk\n"});
    }
    {
        TrackFacts track = trackOf(0, 0x2B0, {header(0, 0, 1, 1, 4), header(0, 0, 2, 1, 4)});
        // There is room for all four claimed sectors but just two headers were read, so the note
        // speaks of the file's end and not of missing space. Compare the case above, where the
        // space ran out.
        track.end = 0x2B0 + 4 * 272;
        cases.push_back({"the file ends after a sector", diskWith({track}, track.end),
                         "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                         "    the file ends after sector 2; the headers give 4 sectors\n"});
    }
    {
        // Here more headers are listed than claimed: two against a count of 1. It also checks the
        // singular, "the headers give 1 sector".
        TrackFacts track = trackOf(0, 0x2B0, {header(0, 0, 1, 1, 1), header(0, 0, 2, 1, 1)});
        cases.push_back({"the file ends after a track that claims one sector", diskWith({track}, track.end),
                         "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                         "    the file ends after sector 2; the headers give 1 sector\n"});
    }
    {
        TrackFacts track = trackOf(0, 0x2B0, {header(0, 0, 1, 1, 1)});
        // Adds room for one more sector of 256 bytes after the claimed one. The note gives the
        // unused space in bytes, 272, and does not guess at sectors.
        track.end += 272;
        cases.push_back({"more bytes follow before the next track", diskWith({track}),
                         "  track 0 at 0x2B0 in the disk, 1 sector:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "    the headers give 1 sector, but 272 more bytes follow before the next track\n"});
        cases.push_back({"more bytes follow before the disk's end", diskWith({track}, track.end),
                         "  track 0 at 0x2B0 in the disk, 1 sector:\n"
                         "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                         "    the headers give 1 sector, but 272 more bytes follow before the end of the disk\n"});
    }
    cases.push_back({"every header gives 0 sectors",
                     diskWith({trackOf(0, 0x2B0, {header(0, 0, 1, 1, 0), header(0, 0, 2, 1, 0)})}),
                     "  track 0 at 0x2B0 in the disk, 2 sectors:\n"
                     "      1  C 0 H 0 R 1 N 1      256 bytes\n"
                     "      2  C 0 H 0 R 2 N 1      256 bytes\n"
                     "    the file ends after sector 2; the headers give 0 sectors\n"
                     "    a search ends at sector 1, whose header gives 0 sectors: no sector from there on is "
                     "found\n"});
    // The headers give 3, 0 and 3, so two notes follow: one for the disagreement and one for the
    // zero. A search stops at a header that gives 0 sectors, so the third sector is listed but
    // cannot be found, although its own header is sound.
    cases.push_back({"a 0 count inside the track",
                     diskWith({trackOf(2, 0x2B0, {header(1, 0, 1, 1, 3), header(1, 0, 2, 1, 0),
                                                  header(1, 0, 3, 1, 3)})}),
                     "  track 2 at 0x2B0 in the disk, 3 sectors:\n"
                     "      1  C 1 H 0 R 1 N 1      256 bytes\n"
                     "      2  C 1 H 0 R 2 N 1      256 bytes\n"
                     "      3  C 1 H 0 R 3 N 1      256 bytes\n"
                     "    the headers disagree on the number of sectors in the track: 3, 0\n"
                     "    a search ends at sector 2, whose header gives 0 sectors: no sector from there on is "
                     "found\n"});
    return cases;
}

// Runs each disk through the listing by itself, without the rest of the full report, so that a
// failure here lies in the listing alone.
TEST(TrackListing, EveryTrackIsListedWithWhatIsUnusual)
{
    for (const ListingCase& c : listingCases()) {
        SCOPED_TRACE(c.name);
        // The string already holds a line, which must still be there at the end: the function
        // appends and must not clear what the report has written so far.
        std::string out = "before\n";
        appendTrackListing(out, c.disk);
        EXPECT_EQ(out, "before\n  sectors of each track present:\n" + c.listing);
    }
}

// A track of as many headers as the listing holds ends at its own count;
// past that count the listing has stopped; one header fewer than its count
// is where the file ended.
TEST(TrackListing, ListingStopsAtItsCapacity)
{
    // The headers made and the count each of them gives are set separately, as the cases turn on
    // how the two compare. The tail is the end of the listing, from its last sector line on.
    struct Case {
        const char* name;
        int headers;
        std::uint16_t count;
        std::string tail;
    };
    // The listing holds 256 headers. 256 of 256 ends without a note, 256 of 300 ends because the
    // listing is full, and 255 of 300 because the file ended. A check that was off by one would
    // mix up the last two.
    const Case cases[] = {
        {"255 headers of 255", 255, 255, "    255  C 0 H 0 R 255 N 0    128 bytes\n"},
        {"256 headers of 256", 256, 256, "    256  C 0 H 0 R 0 N 0      128 bytes\n"},
        {"256 headers of 300", 256, 300,
         "    256  C 0 H 0 R 0 N 0      128 bytes\n"
         "    the listing stops after 256 headers; the headers give 300 sectors\n"},
        {"255 headers of 300", 255, 300,
         "    255  C 0 H 0 R 255 N 0    128 bytes\n"
         "    the file ends after sector 255; the headers give 300 sectors\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SectorHeader> headers;
        for (int i = 1; i <= c.headers; ++i) {
            // The cast wraps at 256, so R runs from 1 to 255 and then 0. That keeps all 256 IDs
            // different, and no line gets a note about a repeated ID. N 0 goes with 128 bytes, so
            // there is no size note either.
            headers.push_back(header(0, 0, static_cast<std::uint8_t>(i), 0, c.count, 128));
        }
        std::string out;
        appendTrackListing(out, diskWith({trackOf(0, 0x2B0, headers)}));
        // Just the start and the end of the text are compared, as the lines between them would be
        // too many to write out; they are not checked here.
        const std::string head =
            "  sectors of each track present:\n  track 0 at 0x2B0 in the disk, " + std::to_string(c.headers) +
            " sectors:\n      1  C 0 H 0 R 1 N 0      128 bytes\n";
        EXPECT_EQ(out.substr(0, head.size()), head);
        // Needed before the last comparison: with a shorter output the subtraction would wrap
        // around and substr would throw, ending the test without a useful message.
        ASSERT_GE(out.size(), c.tail.size());
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail);
    }
}

// ---- The summary -------------------------------------------------------------

struct SummaryCase {
    // One image and its whole line, line end included. The spaces are part of what is tested, as
    // the columns must stay aligned from image to image.
    const char* name;
    ImageFacts facts;
    std::string line;
};

// A wide character (ド) that does not fit after a control's escape.
const char escapedAndWide[] = "\x01" "ABCDEFGHIJK\x83h";

// Cases for the summary's columns. The count takes two, then come the disks' kinds at 12 columns
// each, then the names at 16 with two spaces after each. Room for two disks is always kept, so
// images of one or two disks usually line up.
std::vector<SummaryCase> summaryCases()
{
    std::vector<SummaryCase> cases;
    const auto add = [&cases](const char* name, const ImageFacts& facts, const std::string& line) {
        cases.push_back({name, facts, line});
    };
    add("Disk A, every cut complete", imageOf("a.d88", {diskA()}),
        " 1  A 6/6                    DISK A                              a.d88\n");
    {
        // One short cut and one not made leave four of six complete, which gives "A 4/6 1s 1n".
        // The disk is used again below, with a mark added.
        DiskFacts disk = withCut(diskA(), mus01, CutState::shortRun, stoppedAt(Stop::sectorMissing, 31, 1, 1024));
        disk = withCut(disk, mus02, CutState::notCut, stoppedAt(Stop::sectorMissing, 31, 4));
        add("Disk A, a cut short and one not made", imageOf("a.d88", {disk}),
            " 1  A 4/6 1s 1n              DISK A                              a.d88\n");
        // "A 4/6 1s 1n" has 11 characters, so it fills its field of 12 with one space left before
        // the next entry.
        add("an entry of the full width before another", imageOf("set.d88", {disk, diskB()}),
            " 2  A 4/6 1s 1n B            DISK A            DISK B            set.d88\n");
        // The mark of a flagged sector makes the entry wider than its
        // field; a space still parts it from the next.
        SectorHeader crcError;
        crcError.status = 0xB0;
        // The flagged sector is in DRIVER, a cut that is complete, and still marks the whole entry
        // with an asterisk. The counts do not change. At 12 characters the entry needs an extra
        // space, which is taken from the padding after the last entry, so the names stay in place.
        disk.cuts[0].flagged.push_back({28, crcError});
        add("a marked entry wider than its field before another", imageOf("set.d88", {disk, diskB()}),
            " 2  A 4/6 1s 1n* B           DISK A            DISK B            set.d88\n");
        // Two marked entries: the names' column stays where it is while
        // both fit the field, and moves on by what they take past it.
        DiskFacts shortOne = withCut(diskA(), mus04, CutState::shortRun, stoppedAt(Stop::trackAbsent, 32, 1, 1024));
        shortOne.cuts[0].flagged.push_back({28, crcError});
        // The wide entry and its space take 13 columns and the second entry 9. That is 22 of the
        // 23 kept for two entries, so the names start where they usually do.
        add("marked entries A 4/6 1s 1n* and A 5/6 1s*", imageOf("set.d88", {disk, shortOne}),
            " 2  A 4/6 1s 1n* A 5/6 1s*   DISK A            DISK A            set.d88\n");
        // The same two in the other order: the first is filled to 12 columns and the second takes
        // 12, so they reach 24 and push the names one column to the right.
        add("marked entries A 5/6 1s* and A 4/6 1s 1n*", imageOf("set.d88", {shortOne, disk}),
            " 2  A 5/6 1s*   A 4/6 1s 1n*  DISK A            DISK A            set.d88\n");
        // 13 + 12 = 25 columns, two more than are kept, so the names move by two.
        add("marked entries A 4/6 1s 1n* twice", imageOf("set.d88", {disk, disk}),
            " 2  A 4/6 1s 1n* A 4/6 1s 1n*  DISK A            DISK A            set.d88\n");
    }
    add("Disk A, only a cut short",
        imageOf("a.d88", {withCut(diskA(), mus04, CutState::shortRun, stoppedAt(Stop::trackAbsent, 32, 1, 1024))}),
        " 1  A 5/6 1s                 DISK A                              a.d88\n");
    {
        DiskFacts disk = diskA();
        // All six cuts fail. The short count is left out when it is 0, so the entry is "A 0/6 6n"
        // with no "0s".
        for (const CutIndex cut : {driver, mus00, mus01, mus02, mus03, mus04}) {
            disk.cuts[cut].state = CutState::notCut;
            disk.cuts[cut].run = stoppedAt(Stop::trackAbsent, 28, 7);
        }
        add("Disk A, no cut made", imageOf("a.d88", {disk}),
            " 1  A 0/6 6n                 DISK A                              a.d88\n");
    }
    add("Disk B", imageOf("b.d88", {diskB()}),
        " 1  B                        DISK B                              b.d88\n");
    add("passed over", imageOf("o.d88", {otherDisk()}),
        " 1  other                    OTHER                               o.d88\n");
    add("no boot sector", imageOf("n.d88", {noBootDisk()}),
        " 1  no boot                  NO BOOT                             n.d88\n");
    // Without disks the columns for kinds and names are still filled, so that the path stands
    // under those of the other images.
    add("no disks", imageOf("junk.d88", {}),
        " 0  no disks                                                     junk.d88\n");
    add("two disks", imageOf("set.d88", {diskA(), diskB()}),
        " 2  A 6/6       B            DISK A            DISK B            set.d88\n");
    // With a third disk the kept room is used up. The last kind and the last name are then not
    // filled to their width and are followed by just two spaces, and the path moves to the right.
    add("three disks push the path", imageOf("three.d88", {diskA(), otherDisk(), diskB()}),
        " 3  A 6/6       other       B  DISK A            OTHER             DISK B  three.d88\n");
    // The count right-aligned in two columns, the last of one digit and the
    // first of two; nameless disks, each but the last filled.
    for (const int count : {9, 10}) {
        // The expected line is built the way the columns are: each kind but the last is padded to
        // 12 and each name but the last to 18. The names are empty, so all that is left of them is
        // (count - 1) * 18 spaces, 144 for nine disks.
        std::string line = count == 9 ? " 9  " : "10  ";
        for (int i = 1; i < count; ++i) {
            line += "B           ";
        }
        line += "B  " + std::string(static_cast<std::size_t>(count - 1) * 18, ' ') + "  many.d88\n";
        add(count == 9 ? "nine disks" : "ten disks",
            imageOf("many.d88", std::vector<DiskFacts>(static_cast<std::size_t>(count), diskB(""))), line);
    }
    // Names that fill their 16 columns exactly are not cut, and the two spaces between columns
    // still keep them apart.
    add("names of 16 columns", imageOf("n.d88", {diskB("ABCDEFGHIJKLMNOP"), diskB("QRSTUVWXYZ012345")}),
        " 2  B           B            ABCDEFGHIJKLMNOP  QRSTUVWXYZ012345  n.d88\n");
    // Padding goes by columns on the screen and not by characters or bytes: four wide characters
    // take 8 columns and get 10 spaces, two take 4 and get 14.
    add("wide names filled by their columns",
        imageOf("wide.d88", {diskB("\x83h\x83\x89\x83S\x83\x93"), diskB("\x8A\xBF\x8E\x9A")}),
        " 2  B           B            ドラゴン          漢字              wide.d88\n");
    // The escape \x01 takes 4 columns and the 11 letters bring it to 15. The wide character needs
    // two, which would make 17, so it is dropped whole and the last column is filled with a space.
    add("a wide character left out when it does not fit", imageOf("w.d88", {diskB(escapedAndWide)}),
        " 1  B                        \\x01ABCDEFGHIJK                     w.d88\n");
    add("a name cut to its columns before another", imageOf("w.d88", {diskB(escapedAndWide), diskB()}),
        " 2  B           B            \\x01ABCDEFGHIJK   DISK B            w.d88\n");
    // Each byte becomes an escape of 4 columns, so four of the sixteen fit. The name is cut after
    // a whole escape and not within one.
    add("a raw name cut between escapes",
        imageOf("r.d88", {diskB("\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80")}),
        " 1  B                        \\x80\\x80\\x80\\x80                    r.d88\n");
    // Eight wide characters take exactly 16 columns, so the limit itself still fits.
    add("sixteen wide columns", imageOf("w.d88", {diskB("\x83h\x83\x89\x83S\x83\x93\x83h\x83\x89\x83S\x83\x93")}),
        " 1  B                        ドラゴンドラゴン                    w.d88\n");
    add("a member and its archive escaped",
        inMember(imageOf("x", {diskB()}), memberOf("a\x1B.zip", "b\n.d88", "b\n.d88")),
        " 1  B                        DISK B                              a\\x1B.zip (member b\\x0A.d88)\n");
    return cases;
}

TEST(SummaryReport, EachImageHasItsLineInFixedColumns)
{
    for (const SummaryCase& c : summaryCases()) {
        SCOPED_TRACE(c.name);
        // Fresh counts for each case, so that the check below sees what this one line added.
        SummaryCounts counts;
        EXPECT_EQ(summaryLine(c.facts, counts), c.line);
        // The line and the count come from the same call, and an image counts once however many
        // disks it holds, even none.
        EXPECT_EQ(counts.images, 1);
    }
}

TEST(SummaryReport, ImageThatCannotBeReadHasALineOfItsOwn)
{
    ImagePlace file;
    // 0x7F is a control character, so the path is escaped here as it is in a line for an image
    // that was read.
    file.path = "missing\x7F.d88";
    const struct {
        const char* name;
        ImagePlace place;
        std::string line;
    } cases[] = {
        {"a file", file, " -  unreadable                                                   missing\\x7F.d88\n"},
        {"a member", memberOf("set.zip", "bad.d88", "bad.d88"),
         " -  unreadable                                                   set.zip (member bad.d88)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryCounts counts;
        EXPECT_EQ(summaryUnreadableLine(c.place, counts), c.line);
        // An unreadable image adds to both counts. The totals rely on this: the number of images
        // includes those that could not be read.
        EXPECT_EQ(counts.images, 1);
        EXPECT_EQ(counts.unreadable, 1);
    }
}

// The totals count images, and of their disks each Disk A and Disk B.
TEST(SummaryReport, TotalsCountEveryDiskOfEveryLine)
{
    // Both disks have one fault, one a cut not made and the other a short cut. The totals put them
    // in the same group.
    DiskFacts faulty = withCut(diskA(), mus02, CutState::notCut, stoppedAt(Stop::sectorMissing, 31, 4));
    DiskFacts shortA = withCut(diskA(), mus01, CutState::shortRun, stoppedAt(Stop::sectorMissing, 31, 1, 1024));
    struct Case {
        const char* name;
        std::vector<ImageFacts> images;
        int unreadable;
        std::string totals;
    };
    // The rows also fix the singular "1 image" against "0 images" and "2 images". In the last row
    // five images and two unreadable ones make 7; the Disk As are three complete (one in a.d88,
    // two in e.d88) and two faulty (b.d88 and e.d88), and the Disk Bs are two. Disks passed over
    // or without a boot sector are in no group.
    const Case cases[] = {
        {"nothing", {}, 0,
         "0 images: 0 Disk A with every cut complete, 0 Disk A with a cut short or not made, 0 Disk B, "
         "0 unreadable\n"},
        {"one image", {imageOf("a.d88", {diskA()})}, 0,
         "1 image: 1 Disk A with every cut complete, 0 Disk A with a cut short or not made, 0 Disk B, "
         "0 unreadable\n"},
        {"one that cannot be read", {}, 1,
         "1 image: 0 Disk A with every cut complete, 0 Disk A with a cut short or not made, 0 Disk B, "
         "1 unreadable\n"},
        {"two images", {imageOf("a.d88", {faulty}), imageOf("b.d88", {diskB()})}, 0,
         "2 images: 0 Disk A with every cut complete, 1 Disk A with a cut short or not made, 1 Disk B, "
         "0 unreadable\n"},
        {"several",
         {imageOf("a.d88", {diskA(), diskB()}), imageOf("b.d88", {shortA}),
          imageOf("c.d88", {otherDisk(), noBootDisk()}), imageOf("d.d88", {}),
          imageOf("e.d88", {faulty, diskA(), diskB(), diskA()})},
         2,
         "7 images: 3 Disk A with every cut complete, 2 Disk A with a cut short or not made, 2 Disk B, "
         "2 unreadable\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryCounts counts;
        // Called for what it adds to the counts; the line itself is tested elsewhere and dropped
        // here.
        for (const ImageFacts& facts : c.images) {
            (void)summaryLine(facts, counts);
        }
        // An empty place is enough, since the count does not depend on the path.
        for (int i = 0; i < c.unreadable; ++i) {
            (void)summaryUnreadableLine(ImagePlace{}, counts);
        }
        EXPECT_EQ(summaryTotals(counts), c.totals);
    }
}

// ---- JSON Lines ------------------------------------------------------------

const std::string completeCutsJson =
    "{\"file\":\"DRIVER\",\"track\":28,\"sector\":7,\"length\":2560,\"state\":\"complete\",\"bytesRead\":2560},"
    "{\"file\":\"MUS00\",\"track\":29,\"sector\":11,\"length\":4608,\"state\":\"complete\",\"bytesRead\":4608},"
    "{\"file\":\"MUS01\",\"track\":30,\"sector\":13,\"length\":1792,\"state\":\"complete\",\"bytesRead\":1792},"
    "{\"file\":\"MUS02\",\"track\":31,\"sector\":4,\"length\":1536,\"state\":\"complete\",\"bytesRead\":1536},"
    "{\"file\":\"MUS03\",\"track\":31,\"sector\":10,\"length\":768,\"state\":\"complete\",\"bytesRead\":768},"
    "{\"file\":\"MUS04\",\"track\":31,\"sector\":13,\"length\":2304,\"state\":\"complete\",\"bytesRead\":2304}";

// Holds for a Disk A that is first in its image and has the default name and size. Cases that
// change any of these write out their own line. The boot byte is in decimal, 243 for 0xF3.
const std::string diskAJson = "{\"index\":0,\"offset\":0,\"size\":22720,\"mediaType\":0,\"media\":\"2D\",\"writeProtected\":false,\"name\":\"DISK A\","
                              "\"nameEncoding\":\"ascii\",\"tracks\":[0,28,29,30,31,32],\"bootByte\":243,"
                              "\"kind\":\"diskA\",\"cuts\":[" +
                              completeCutsJson + "]}";

// A disk B of diskB() as the first disk, its name's keys between.
std::string diskBJson(const std::string& nameKeys)
{
    // The argument is everything between "writeProtected" and "tracks", without a comma at either
    // end. It is more than the name where a case needs it: the reserved bytes come before the
    // name, and "nameHex" stands between the name and its encoding.
    return "{\"index\":0,\"offset\":0,\"size\":960,\"mediaType\":0,\"media\":\"2D\",\"writeProtected\":false," + nameKeys +
           ",\"tracks\":[0],\"bootByte\":127,\"kind\":\"diskB\"}";
}

// The expected line is the whole object with its line end. It is compared as text, so the order of
// the keys is tested as well as their values.
struct JsonCase {
    const char* name;
    ImageFacts facts;
    std::string line;
};

// Cases of the JSON line, from whole disks to single keys. Several keys appear only when there is
// something to tell, such as "stop", "problem", "reservedHex" and the hex forms of names, so their
// absence from a line is part of what is expected.
std::vector<JsonCase> jsonCases()
{
    std::vector<JsonCase> cases;
    const auto add = [&cases](const char* name, const ImageFacts& facts, const std::string& line) {
        cases.push_back({name, facts, line});
    };
    add("Disk A, every cut complete", imageOf("a.d88", {diskA()}),
        "{\"path\":\"a.d88\",\"size\":22720,\"disks\":[" + diskAJson + "]}\n");
    {
        // The README's line of the benchmark collection's image 2, from a
        // real run.
        DiskFacts disk = withCut(diskA(), mus01, CutState::shortRun, stoppedAt(Stop::sectorMissing, 31, 1, 1024));
        disk = withCut(disk, mus02, CutState::notCut, stoppedAt(Stop::sectorMissing, 31, 4));
        // 544 bytes less than diskA() gives, which is two sectors of 272 bytes, the two that the
        // cuts report as missing. It has to be set before imageOf, which sums the disks' sizes for
        // the image.
        disk.size = 22176;
        add("Disk A with a cut short and one not made",
            imageOf("collection/shelf-00/box-00/image-00002.d88", {disk}),
            "{\"path\":\"collection/shelf-00/box-00/image-00002.d88\",\"size\":22176,\"disks\":[{\"index\":0,"
            "\"offset\":0,\"size\":22176,\"mediaType\":0,\"media\":\"2D\",\"writeProtected\":false,\"name\":\"DISK A\",\"nameEncoding\":\"ascii\","
            "\"tracks\":[0,28,29,30,31,32],\"bootByte\":243,\"kind\":\"diskA\",\"cuts\":[{\"file\":\"DRIVER\","
            "\"track\":28,\"sector\":7,\"length\":2560,\"state\":\"complete\",\"bytesRead\":2560},{\"file\":"
            "\"MUS00\",\"track\":29,\"sector\":11,\"length\":4608,\"state\":\"complete\",\"bytesRead\":4608},"
            "{\"file\":\"MUS01\",\"track\":30,\"sector\":13,\"length\":1792,\"state\":\"short\",\"bytesRead\":1024,"
            "\"stop\":{\"track\":31,\"c\":15,\"h\":1,\"r\":1},\"problem\":\"no sector C 15 H 1 R 1 N 1 with data "
            "in track 31\"},{\"file\":\"MUS02\",\"track\":31,\"sector\":4,\"length\":1536,\"state\":\"notCut\","
            "\"bytesRead\":0,\"stop\":{\"track\":31,\"c\":15,\"h\":1,\"r\":4},\"problem\":\"no sector C 15 H 1 "
            "R 4 N 1 with data in track 31\"},{\"file\":\"MUS03\",\"track\":31,\"sector\":10,\"length\":768,"
            "\"state\":\"complete\",\"bytesRead\":768},{\"file\":\"MUS04\",\"track\":31,\"sector\":13,\"length\":"
            "2304,\"state\":\"complete\",\"bytesRead\":2304}]}]}\n");
    }
    {
        // The README's line of the second member of set.zip, from a real run.
        DiskFacts shiftJis = diskB("\x8C\xA9\x96\x7B\x83\x66\x83\x42\x83\x58\x83\x4E\x82\x61");
        // Used both as the text and as the raw bytes, since this member's name was UTF-8 already.
        // It still gets "memberHex", as it is not plain ASCII.
        const std::string member = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.d88";
        add("a member of UTF-8 name: Disk A and a Disk B of a Shift_JIS name",
            inMember(imageOf("x", {diskA("SAMPLE DISK A"), shiftJis}),
                     memberOf("collection/zipped/set.zip", member, member)),
            "{\"path\":\"collection/zipped/set.zip\",\"member\":\"ディスク.d88\",\"memberHex\":"
            "\"E38387E382A3E382B9E382AF2E643838\",\"size\":23680,\"disks\":[{\"index\":0,\"offset\":0,\"size\":"
            "22720,\"mediaType\":0,\"media\":\"2D\",\"writeProtected\":false,\"name\":\"SAMPLE DISK A\",\"nameEncoding\":\"ascii\",\"tracks\":[0,28,29,30,"
            "31,32],\"bootByte\":243,\"kind\":\"diskA\",\"cuts\":[" +
                completeCutsJson +
                "]},{\"index\":1,\"offset\":22720,\"size\":960,\"mediaType\":0,\"media\":\"2D\",\"writeProtected\":false,\"name\":\"見本ディスクＢ\","
                "\"nameHex\":\"8CA9967B836683428358834E8261\",\"nameEncoding\":\"shift_jis\",\"tracks\":[0],"
                "\"bootByte\":127,\"kind\":\"diskB\"}]}\n");
    }
    {
        // The two stops that carry extra numbers. The JSON has no keys of their own for the
        // track's offset or for the bytes got and wanted; they are found in the wording of
        // "problem".
        ReadOutcome run = stoppedAt(Stop::trackOutsideDisk, 28, 7);
        run.trackOffset = 0x9000;
        // MUS04 starts at sector 13, which gives 256 bytes, and sector 14 is short. Its 128 bytes
        // are left out of "bytesRead".
        ReadOutcome shortRun = stoppedAt(Stop::sectorShort, 31, 14, 256);
        shortRun.got = 128;
        shortRun.wanted = 256;
        DiskFacts disk = withCut(diskA(), driver, CutState::notCut, run);
        disk = withCut(disk, mus04, CutState::shortRun, shortRun);
        add("cuts that stop outside the disk and at a short sector", imageOf("a.d88", {disk}),
            "{\"path\":\"a.d88\",\"size\":22720,\"disks\":[{\"index\":0,\"offset\":0,\"size\":22720,\"mediaType\":0,\"media\":\"2D\",\"writeProtected\":false,"
            "\"name\":\"DISK A\",\"nameEncoding\":\"ascii\",\"tracks\":[0,28,29,30,31,32],\"bootByte\":243,"
            "\"kind\":\"diskA\",\"cuts\":[{\"file\":\"DRIVER\",\"track\":28,\"sector\":7,\"length\":2560,"
            "\"state\":\"notCut\",\"bytesRead\":0,\"stop\":{\"track\":28,\"c\":14,\"h\":0,\"r\":7},\"problem\":"
            "\"track 28 starts outside the disk, at 0x9000\"},"
            "{\"file\":\"MUS00\",\"track\":29,\"sector\":11,\"length\":4608,\"state\":\"complete\",\"bytesRead\":4608},"
            "{\"file\":\"MUS01\",\"track\":30,\"sector\":13,\"length\":1792,\"state\":\"complete\",\"bytesRead\":1792},"
            "{\"file\":\"MUS02\",\"track\":31,\"sector\":4,\"length\":1536,\"state\":\"complete\",\"bytesRead\":1536},"
            "{\"file\":\"MUS03\",\"track\":31,\"sector\":10,\"length\":768,\"state\":\"complete\",\"bytesRead\":768},"
            "{\"file\":\"MUS04\",\"track\":31,\"sector\":13,\"length\":2304,\"state\":\"short\",\"bytesRead\":256,"
            "\"stop\":{\"track\":31,\"c\":15,\"h\":1,\"r\":14},\"problem\":\"sector C 15 H 1 R 14 N 1 of track 31 "
            "holds only 128 of 256 bytes\"}]}]}\n");
    }
    // The boot byte is null and not the stored 0, "bootProblem" gives the reason, and there is no
    // "cuts" key, which belongs to a Disk A.
    add("no boot sector", imageOf("n.d88", {noBootDisk()}),
        "{\"path\":\"n.d88\",\"size\":960,\"disks\":[{\"index\":0,\"offset\":0,\"size\":960,\"mediaType\":0,\"media\":\"2D\",\"writeProtected\":false,"
        "\"name\":\"NO BOOT\",\"nameEncoding\":\"ascii\",\"tracks\":[1],\"bootByte\":null,\"kind\":\"noBootSector\","
        "\"bootProblem\":\"track 0 is not in the image\"}]}\n");
    {
        // Two disks whose boot bytes are both stored as 0: the first has no boot sector and gives
        // null, the second was read and gives 0. The empty track list must be [] and not be left
        // out, and the media types 16 and 32 are named 2DD and 2HD.
        DiskFacts disk = noBootDisk(stoppedAt(Stop::sectorMissing, 0, 1));
        setPresent(disk, {});
        disk.mediaType = 0x10;
        DiskFacts other = otherDisk();
        other.mediaType = 0x20;
        add("passed over after one without a boot sector", imageOf("p.d88", {disk, other}),
            "{\"path\":\"p.d88\",\"size\":1920,\"disks\":[{\"index\":0,\"offset\":0,\"size\":960,\"mediaType\":16,\"media\":\"2DD\",\"writeProtected\":false,"
            "\"name\":\"NO BOOT\",\"nameEncoding\":\"ascii\",\"tracks\":[],\"bootByte\":null,"
            "\"kind\":\"noBootSector\",\"bootProblem\":\"no sector C 0 H 0 R 1 N 1 with data in track 0\"},"
            "{\"index\":1,\"offset\":960,\"size\":960,\"mediaType\":32,\"media\":\"2HD\",\"writeProtected\":false,\"name\":\"OTHER\",\"nameEncoding\":\"ascii\","
            "\"tracks\":[0],\"bootByte\":0,\"kind\":\"passedOver\"}]}\n");
    }
    {
        // Any reserved byte that is not zero gives them all: the first, one
        // in the middle, the last.
        struct Reserved {
            const char* name;
            std::size_t at;
            const char* hex;
        };
        // Nine bytes as 18 digits, so the byte at index 4 is the ninth and tenth digit. Setting
        // one byte at a time shows that the test for zero covers the first, the last and those
        // between.
        const Reserved reserved[] = {
            {"the first reserved byte", 0, "010000000000000000"},
            {"the second reserved byte", 1, "000100000000000000"},
            {"a reserved byte in the middle", 4, "000000000100000000"},
            {"the last reserved byte", 8, "000000000000000001"},
        };
        for (const Reserved& r : reserved) {
            DiskFacts disk = diskB();
            // The other bytes keep their default of zero. With all nine zero the key is left out,
            // as in the other lines built with diskBJson.
            disk.reserved[r.at] = 0x01;
            add(r.name, imageOf("b.d88", {disk}),
                "{\"path\":\"b.d88\",\"size\":960,\"disks\":[" +
                    diskBJson("\"reservedHex\":\"" + std::string(r.hex) +
                              "\",\"name\":\"DISK B\",\"nameEncoding\":\"ascii\"") +
                    "]}\n");
        }
    }
    // An ASCII name gets no "nameHex", because the text already gives its bytes exactly. Just the
    // escapes that JSON itself needs are added.
    add("an ASCII name with a quote and a backslash", imageOf("b.d88", {diskB("A\"\\")}),
        "{\"path\":\"b.d88\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"A\\\"\\\\\",\"nameEncoding\":\"ascii\"") + "]}\n");
    add("a Shift_JIS name", imageOf("b.d88", {diskB("\x83\x65\x83\x58\x83\x67")}),
        "{\"path\":\"b.d88\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"テスト\",\"nameHex\":\"836583588367\",\"nameEncoding\":\"shift_jis\"") + "]}\n");
    add("a Shift_JIS name with a control character", imageOf("b.d88", {diskB("\x01" "A\x83h")}),
        "{\"path\":\"b.d88\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"\\u0001Aド\",\"nameHex\":\"01418368\",\"nameEncoding\":\"shift_jis\"") + "]}\n");
    add("a raw name", imageOf("b.d88", {diskB("A\x80\xFF")}),
        "{\"path\":\"b.d88\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"A\\u0080\\u00FF\",\"nameHex\":\"4180FF\",\"nameEncoding\":\"raw\"") + "]}\n");
    // One bad byte makes the path raw, and "pathHex" then covers the whole path and not just that
    // byte. The line end is escaped as \n, so the object stays on one line.
    add("a path that is not UTF-8", imageOf("\xFF/a\n.d88", {diskB()}),
        "{\"path\":\"\\u00FF/a\\n.d88\",\"pathHex\":\"FF2F610A2E643838\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"DISK B\",\"nameEncoding\":\"ascii\"") + "]}\n");
    // A valid UTF-8 path gets no hex form even when it is not ASCII. This differs from a member's
    // name, which gets one whenever it is not plain ASCII.
    add("a path of UTF-8 with a line end", imageOf("日本\n.d88", {diskB()}),
        "{\"path\":\"日本\\n.d88\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"DISK B\",\"nameEncoding\":\"ascii\"") + "]}\n");
    {
        ImageFacts facts = imageOf("x.d88", {});
        // Takes away the size that imageOf worked out. An unknown size must be null, so that it
        // can be told from the 0 in the next case.
        facts.size.reset();
        add("no disks, size unknown", facts, "{\"path\":\"x.d88\",\"size\":null,\"disks\":[]}\n");
    }
    add("no disks", imageOf("x.d88", {}), "{\"path\":\"x.d88\",\"size\":0,\"disks\":[]}\n");
    {
        ImageFacts facts =
            inMember(imageOf("x", {diskB()}), memberOf("s.zip", "テスト.d88", "\x83\x65\x83\x58\x83\x67.d88"));
        // Differs on purpose from the 960 bytes of the disk, to show that the outer "size" is the
        // image's own fact and is not summed from its disks.
        facts.size = 1234;
        add("a member of a Shift_JIS name", facts,
            "{\"path\":\"s.zip\",\"member\":\"テスト.d88\",\"memberHex\":\"8365835883672E643838\",\"size\":1234,"
            "\"disks\":[" +
                diskBJson("\"name\":\"DISK B\",\"nameEncoding\":\"ascii\"") + "]}\n");
    }
    add("a member of plain ASCII",
        inMember(imageOf("x", {diskB()}), memberOf("s.zip", "b.d88", "b.d88")),
        "{\"path\":\"s.zip\",\"member\":\"b.d88\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"DISK B\",\"nameEncoding\":\"ascii\"") + "]}\n");
    add("a member of raw bytes",
        inMember(imageOf("x", {diskB()}), memberOf("s.zip", "\xFF.d", "\xFF.d")),
        "{\"path\":\"s.zip\",\"member\":\"\\u00FF.d\",\"memberHex\":\"FF2E64\",\"size\":960,\"disks\":[" +
            diskBJson("\"name\":\"DISK B\",\"nameEncoding\":\"ascii\"") + "]}\n");
    return cases;
}

TEST(JsonReport, EachImageIsOneLineOfEveryFact)
{
    for (const JsonCase& c : jsonCases()) {
        SCOPED_TRACE(c.name);
        // Lines are appended to one growing string, so the object already there must survive
        // unchanged in front of the new one.
        std::string line = "{}\n";
        appendJsonLine(line, c.facts);
        EXPECT_EQ(line, "{}\n" + c.line);
    }
}

TEST(JsonReport, ImageThatCannotBeReadGivesItsReason)
{
    // The places for the lines without facts: a plain file, a path in another encoding and an
    // archive that is unreadable as a whole. Such a line has "reason" where the others have "size"
    // and "disks".
    ImagePlace file;
    file.path = "missing.d88";
    ImagePlace notUtf8;
    notUtf8.path = "\x82\xA0.d88";
    ImagePlace archive;
    archive.path = "cut.zip";
    archive.archive = true;
    const struct {
        const char* name;
        ImagePlace place;
        std::string reason;
        std::string line;
    } cases[] = {
        {"a file", file, "no such file or folder",
         "{\"path\":\"missing.d88\",\"reason\":\"no such file or folder\"}\n"},
        {"a path that is not UTF-8", notUtf8, "permission denied",
         "{\"path\":\"\\u0082\\u00A0.d88\",\"pathHex\":\"82A02E643838\",\"reason\":\"permission denied\"}\n"},
        {"a member", memberOf("set.zip", "あ.d88", "\x82\xA0.d88"),
         "unsupported compression method 12",
         "{\"path\":\"set.zip\",\"member\":\"あ.d88\",\"memberHex\":\"82A02E643838\","
         "\"reason\":\"unsupported compression method 12\"}\n"},
        {"an archive", archive, "directory cannot be read: no end of central directory record",
         "{\"path\":\"cut.zip\",\"reason\":\"directory cannot be read: no end of central directory record\"}\n"},
        {"a reason with a quote", file, "say \"no\"\n",
         "{\"path\":\"missing.d88\",\"reason\":\"say \\\"no\\\"\\n\"}\n"},
    };
    // The reason is escaped like any other string: the case with quotes and a line end must still
    // give one valid line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        appendJsonUnreadableLine(line, c.place, c.reason);
        EXPECT_EQ(line, c.line);
    }
}

}  // namespace
