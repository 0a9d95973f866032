#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "d88/D88Image.h"
#include "d88/SectorPosition.h"
#include "info/facts/ImagePlace.h"

// Small pieces of text shared by the parts of the report.

// The disk name as the report shows it, read as code page 932 (see
// decodeDiskName): its characters as UTF-8, with a backslash and a double
// quote escaped (\\, \") and every control character as the \xNN of its
// bytes, as escapeControls gives them. A name that is not code page 932 is
// shown byte by byte: printable ASCII as it is, every other byte as \xNN.
// At most columns wide, cut between two characters or escapes, never
// inside one.
std::string printableName(const char* name, std::size_t columns = SIZE_MAX);

// A path as it is, but with the bytes of every control character (C0, DEL,
// C1, U+2028 and U+2029; see controlAt) as \xNN, so that no path breaks a
// line of the report or moves the cursor.
std::string printablePath(const std::string& path);

// Where an image is, as the reports show it: its path, or for a member of
// an archive "ARCHIVE (member NAME)", the member's name escaped as a path.
std::string printablePlace(const ImagePlace& place);

// The note for a member or an archive that cannot be read:
// "cannot read the image 'ARCHIVE (member NAME)': REASON" or
// "cannot read the archive 'ARCHIVE': REASON".
std::string archiveNote(const ImagePlace& place, const std::string& reason);

// "C 15 H 1 R 1 N 1"
std::string identification(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n);

// Why readSector finds no maximum bytes at this place of the current disk:
// the track is outside the table, absent or outside the disk, the sector is
// not found, or it holds fewer bytes. The sector is read once more, into
// buffer (transferBufferSize bytes), to tell.
std::string whyUnreadable(D88Image& reader, std::uint8_t* buffer, SectorPosition at, std::int32_t n,
                          std::int32_t maximum);
