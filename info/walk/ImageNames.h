#pragma once

#include <string_view>

// The endings by which a walk knows what a name holds, in any case (ASCII
// only, whatever the locale).

// .d88, .d77, .d68 or .88d: a D88 image, a file or an archive's member.
bool hasImageName(std::string_view name);
// An archive format's ending (archive/ArchiveFormats.h: .zip, .lzh or
// .lha): an archive, whose image members are read.
bool hasArchiveName(std::string_view name);

// No ending at all: a last part without a dot ("-", as zip names what it
// reads from a pipe, or "disks/GAME"). Not a folder's name ("disks/").
bool hasNoEnding(std::string_view name);
