/*
 * Keeps the table of archive formats and finds a row by a name's ending. Each row pairs functions
 * that probe a source with one that makes the reader, which callers then use through Archive.
 */
#include "archive/ArchiveFormats.h"

#include <algorithm>

#include "archive/LzhArchive.h"
#include "archive/ZipArchive.h"

namespace {

bool hasEnding(std::string_view name, std::string_view ending)
{
    // Without this the subtraction below would wrap round and substr would throw.
    if (name.size() < ending.size()) {
        return false;
    }
    const std::string_view last = name.substr(name.size() - ending.size());
    for (std::size_t at = 0; at < ending.size(); ++at) {
        const char c = last[at];
        // Only the name's letter is lowered, so an ending written with a capital in the table
        // would never match.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[at]) {
            return false;
        }
    }
    return true;
}

template <typename Reader>
std::unique_ptr<Archive> makeReader()
{
    return std::make_unique<Reader>();
}

}  // namespace

// One row a format.
const std::vector<ArchiveFormat>& archiveFormats()
{
    // Built on the first call and never changed, so the pointers formatOfName gives stay valid.
    static const std::vector<ArchiveFormat> formats = {
        {"ZIP", {".zip"}, startsAsZip, endsAsZip, makeReader<ZipArchive>},
        {"LZH", {".lzh", ".lha"}, startsAsLzh, lzhAfterStub, makeReader<LzhArchive>},
    };
    return formats;
}

const ArchiveFormat* formatOfName(std::string_view name)
{
    const std::vector<ArchiveFormat>& formats = archiveFormats();
    const auto found = std::find_if(formats.begin(), formats.end(), [&](const ArchiveFormat& format) {
        return std::any_of(format.endings.begin(), format.endings.end(),
                           [&](std::string_view ending) { return hasEnding(name, ending); });
    });
    return found != formats.end() ? &*found : nullptr;
}
