#pragma once

#include <string>
#include <string_view>

#include "info/dat/DatRead.h"

// Reads a list in ClrMamePro's text form: blocks of a name and fields in
// parentheses, a field's value a word or a quoted text, or a block of its
// own.
//
//   clrmamepro ( name "NEC PC-8801" )
//   game ( name "Title" description "Title" cloneof "Other"
//          rom ( name "Title.d88" size 348848 crc 1a2b3c4d sha1 ... ) )
//
// The header's name names the list (else fallbackName); each rom of a
// game, machine or resource is an entry. A text that is no such list gives
// the reason and the line and column of the token where the reading stopped.
DatRead readClrMameProDat(std::string_view text, const std::string& fallbackName);
