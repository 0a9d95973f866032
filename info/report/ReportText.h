#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "d88/ByteSource.h"
#include "d88/ReadOutcome.h"
#include "info/facts/ConversionVerdict.h"
#include "info/facts/ImageFacts.h"
// appendFormat, which the reports write their lines with.
#include "info/text/TextFormat.h"

// The pieces of text that the reports share.

// The disk name as the report shows it, read as code page 932 (see
// decodeDiskName): its characters as UTF-8, with a backslash and a double
// quote escaped (\\, \") and every control character as the \xNN of its
// bytes, as escapeControls gives them. A name that is not code page 932 is
// shown byte by byte: printable ASCII as it is, every other byte as \xNN.
// At most columns wide, cut between two characters or escapes, never
// inside one.
std::string printableName(const char* name, std::size_t columns = SIZE_MAX);

// Where an image is, as the reports show it: its path, or for a member of
// an archive "ARCHIVE (member NAME)", the member's name escaped as a path.
std::string printablePlace(const ImagePlace& place);

// The note for a member or an archive that cannot be read:
// "cannot read the image 'ARCHIVE (member NAME)': REASON" or
// "cannot read the archive 'ARCHIVE': REASON".
std::string archiveNote(const ImagePlace& place, const std::string& reason);

// The note for an image that the system would not let be read whole:
// "cannot read the image 'PLACE': REASON".
std::string refusedNote(const ImagePlace& place, int error);

// The verdict on a disk converted to a plain sector image: "plain (80
// tracks × 16 sectors × 256 bytes, MFM)", "no tracks to convert", or "a
// plain sector image would lose FM sectors, deleted-data marks".
std::string conversionText(const ConversionVerdict& verdict);

// What the lists of known dumps say of a disk, or of the whole file when it
// is no disk's: "TITLE (Disk A) — list pc8801_flop, name NAME, part flop1,
// clone of PARENT"; for a match with the write-protect byte set the other
// way, that and ", if its write-protect byte 0x10 were 0x00"; else "not in
// the lists given", with the entry that one hash finds and another denies.
// writeProtect is the disk's byte (the file's first disk's, for the file).
std::string softwareText(const DatMatches& matches, unsigned writeProtect);

// "C 15 H 1 R 1 N 1"
std::string identification(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n);

// Why a read of size code n gave fewer bytes than it asked for: the track
// is outside the table, absent or outside the disk, the sector is not
// found, or it holds fewer bytes.
std::string stopReason(const ReadOutcome& read, std::int32_t n);

// The media type's name: 2D, 2DD, 2HD, 1D, 1DD, or "unknown".
const char* mediaName(unsigned mediaType);

// A sector's status as a dumping tool recorded it, named ("data CRC
// error" for 0xB0); null for a value without a name, which is shown as a
// number.
const char* statusName(unsigned status);

// How a count of sectors says a status: "with a data CRC error", or for a
// value without a name "with status 0x42".
std::string statusCounted(unsigned status);

// A sector's density byte named, "MFM" or "FM"; null for any other value.
const char* densityName(unsigned density);

// What is not plain about a sector, in words, or empty: its status (with
// its value), its deleted-data mark, a density byte that is neither MFM
// nor FM, and with single, a single density too:
// "data CRC error (status 0xB0), deleted-data mark, FM".
std::string sectorMarks(const SectorHeader& header, bool single);
