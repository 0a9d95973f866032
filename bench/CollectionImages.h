#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ImageBuilder.h"

// What the generated collections (make_collection, make_zipped_collection)
// are made of, with the tests' image builder.

// An image of one of the kinds 0 to 9 that make_collection lists; length is
// the size of the text of kind 9.
Bytes collectionImage(int kind, int length);

// A whole decimal number of at most nine digits, or -1.
int wholeNumber(const char* text);

// "stem-007": the stem, a hyphen and the value in at least width digits.
std::string numbered(const char* stem, int value, int width);

// The folder of the file of this index below tree, perFolder files to a
// folder and ten folders to a shelf: tree/shelf-00/box-00 ...
std::filesystem::path boxFolder(const std::filesystem::path& tree, int index, int perFolder);
