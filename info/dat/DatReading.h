#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "info/dat/DatRead.h"

// Reads a list from its bytes, told by them: XML (a software list or a
// Logiqx datafile) when the first thing in it is '<', ClrMamePro's text
// when it is a block's name and '('. fallbackName names a list whose file
// names none.
DatRead readDatText(std::string_view text, const std::string& fallbackName);

// Reads the list in the file at path (UTF-8 on Windows), named when it
// names itself none by the file's name without its ending.
DatRead readDatFile(const std::string& path);

// Reads the lists at paths, in order: a file as a list, a folder as every
// file in it whose name ends in .dat or .xml (in any case), in order of
// their names. A list that cannot be read, a folder that cannot be listed
// or holds no list each give a result with its reason, and the rest are
// still read.
std::vector<DatRead> readDatSources(const std::vector<std::string>& paths);
