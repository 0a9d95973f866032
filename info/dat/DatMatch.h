#pragma once

#include <string>
#include <vector>

#include "info/dat/DatList.h"
#include "info/dat/DatMatches.h"
#include "info/facts/ImageFacts.h"

// What the lists say of the image whose facts these are (see ImageMatches).
ImageMatches matchImage(const ImageFacts& facts, const std::vector<DatList>& lists);
