/*
 * Sorts names by their endings alone, without opening anything; archive endings are left to the
 * table of formats behind formatOfName.
 */
#include "info/walk/ImageNames.h"

#include <algorithm>
#include <string>

#include "archive/ArchiveFormats.h"

namespace {

// Needs at least four characters: with fewer, the subtraction wraps round and substr throws.
// hasImageName checks this first.
std::string lowerEnding(std::string_view name)
{
    std::string ending(name.substr(name.size() - 4));
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return ending;
}

}  // namespace

bool hasImageName(std::string_view name)
{
    if (name.size() < 4) {
        return false;
    }
    const std::string ending = lowerEnding(name);
    return ending == ".d88" || ending == ".d77" || ending == ".d68" || ending == ".88d";
}

bool hasArchiveName(std::string_view name) { return formatOfName(name) != nullptr; }

bool hasNoEnding(std::string_view name)
{
    // Dots in folder names don't count: "a.b/GAME" has no ending.
    const std::size_t slash = name.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return !last.empty() && last.find('.') == std::string_view::npos;
}
