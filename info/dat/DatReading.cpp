/*
 * Turns the paths a user gives into lists of known dumps: a folder stands for the .dat and .xml
 * files directly in it, and anything else is read as one file. Each file is read whole into
 * memory, its format is told from its first characters, and the text goes to the XML or the
 * ClrMamePro reader. Failures become a DatRead with a reason in the place of the list, so one bad
 * file does not stop the others.
 */
#include "info/dat/DatReading.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <new>
#include <system_error>

#include "d88/FileSource.h"
#include "info/dat/ClrMameProReader.h"
#include "info/dat/XmlDatReader.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/FileSystem.h"

namespace fs = std::filesystem;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool isSeparator(char c)
{
#ifdef _WIN32
    // The colon is for a path relative to a drive, so that C:list.dat gives the name list.
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

// The file's name without its folder and its ending.
std::string bareName(const std::string& path)
{
    std::size_t start = path.size();
    while (start > 0 && !isSeparator(path[start - 1])) {
        --start;
    }
    std::string name = path.substr(start);
    const std::size_t dot = name.rfind('.');
    // Only the last ending goes: a.b.dat gives a.b. A name whose one dot comes first, such as
    // .dat, is kept whole rather than made empty.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool hasListEnding(const std::string& name)
{
    // At least one character must precede the ending, so a file named just .dat is not taken.
    if (name.size() < 5) {
        return false;
    }
    std::string ending = name.substr(name.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return ending == ".dat" || ending == ".xml";
}

std::string reasonOf(int error) { return reasonFor(std::error_code(error, std::generic_category())); }

// Line and column stay 0, which marks a failure of the file as a whole.
DatRead problem(const std::string& path, std::string reason)
{
    DatRead result;
    result.path = path;
    result.reason = std::move(reason);
    return result;
}

// The file's bytes, read whole; false with the reason when they cannot be.
bool readWhole(const std::string& path, std::string& bytes, std::string& reason)
{
    FileSource file;
    // Cleared so that a value left by an earlier call is not taken for the reason of this failure.
    errno = 0;
    if (!file.open(path.c_str())) {
        reason = errno != 0 ? reasonOf(errno) : "cannot be opened";
        return false;
    }
    int error = 0;
    if (!file.holdStream(error)) {
        reason = error == ENOMEM ? "too large for the memory at hand" : reasonOf(error);
        return false;
    }
    if (!file.isRegularFile() && !file.isStream()) {
        reason = "not a regular file";
        return false;
    }
    const auto size = static_cast<std::uint64_t>(file.size());
    // A file too large to hold becomes this file's reason instead of an exception that would end
    // the reading of all the lists.
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        reason = "too large for the memory at hand";
        return false;
    }
    const ExactRead read = readExact(file, 0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    if (!read) {
        // An error of 0 means that the read failed without a system error, by coming up short.
        reason = read.error != 0 ? reasonOf(read.error) : "it ended before its size";
        return false;
    }
    return true;
}

}  // namespace

DatRead readDatText(std::string_view text, const std::string& fallbackName)
{
    // A byte order mark and blanks may come first.
    const std::size_t mark = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // The mark is not counted: the first character after it is at column 1.
    std::size_t at = mark;
    std::int64_t line = 1;
    std::int64_t column = 1;
    for (; at < text.size() && isBlank(text[at]); ++at) {
        line += text[at] == '\n' ? 1 : 0;
        column = text[at] == '\n' ? 1 : column + 1;
    }
    if (at == text.size()) {
        DatRead result;
        result.reason = "it holds no list: it is empty";
        return result;
    }
    if (text[at] == '<') {
        return readXmlDat(text, fallbackName);
    }
    // Looks ahead for a word and then an opening parenthesis, blanks between them allowed, as in
    // "clrmamepro (". A text that starts with a parenthesis or a quote has a word of no length and
    // is refused.
    std::size_t word = at;
    while (word < text.size() && !isBlank(text[word]) && text[word] != '(' && text[word] != ')' && text[word] != '"') {
        ++word;
    }
    std::size_t after = word;
    while (after < text.size() && isBlank(text[after])) {
        ++after;
    }
    if (word == at || after == text.size() || text[after] != '(') {
        DatRead result;
        result.line = line;
        result.column = column;
        result.reason = "neither XML nor ClrMamePro's text";
        return result;
    }
    // Passes the leading blanks on, since the reader counts lines from 1 itself: starting it at
    // the first word would make its places too low.
    return readClrMameProDat(text.substr(mark), fallbackName);
}

DatRead readDatFile(const std::string& path)
{
    std::string bytes;
    std::string reason;
    if (!readWhole(path, bytes, reason)) {
        return problem(path, reason);
    }
    DatRead result = readDatText(bytes, bareName(path));
    result.path = path;
    return result;
}

// Every path gives at least one result, in the order of the paths, so that none is dropped without
// a word.
std::vector<DatRead> readDatSources(const std::vector<std::string>& paths)
{
    std::vector<DatRead> lists;
    for (const std::string& path : paths) {
        fs::path native;
        std::error_code error;
        // A path that is missing or cannot be converted also goes this way, and readDatFile then
        // gives the reason.
        if (!nativePath(path, native) || !fs::is_directory(fs::status(native, error))) {
            lists.push_back(readDatFile(path));
            continue;
        }
        std::vector<std::string> names;
        // A failed step sets error and ends the loop, so error is looked at after it. The names
        // gathered until then are dropped, and the folder gives one problem.
        for (fs::directory_iterator entry(native, error), end; !error && entry != end; entry.increment(error)) {
            std::string name;
            std::error_code kindError;
            // kindError is apart from error so that one entry whose kind cannot be told does not
            // end the listing; it counts as no folder and is kept.
            if (textOf(entry->path().filename(), name) && hasListEnding(name) && !entry->is_directory(kindError)) {
                names.push_back(name);
            }
        }
        if (error) {
            lists.push_back(problem(path, "the folder cannot be read: " + reasonFor(error)));
            continue;
        }
        if (names.empty()) {
            lists.push_back(problem(path, "the folder holds no .dat or .xml file"));
            continue;
        }
        // A directory is iterated in no specified order; sorting makes the order of the lists the
        // same on each run.
        std::sort(names.begin(), names.end());
        const std::string folder = isSeparator(path.back()) ? path : path + "/";
        std::transform(names.begin(), names.end(), std::back_inserter(lists),
                       [&folder](const std::string& name) { return readDatFile(folder + name); });
    }
    return lists;
}
