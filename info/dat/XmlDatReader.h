#pragma once

#include <string>
#include <string_view>

#include "info/dat/DatRead.h"

// Reads a list in XML, with expat: a MAME software list (softwarelist,
// software, part with its part_id feature, dataarea, rom) or a Logiqx
// datafile (header, game or machine, rom). The list takes fallbackName
// when the file names none. A file that is no such list gives the reason
// and the line and column where expat or the reading stopped.
DatRead readXmlDat(std::string_view text, const std::string& fallbackName);
