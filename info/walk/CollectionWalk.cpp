#include "info/walk/CollectionWalk.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "info/text/TerminalText.h"
#include "info/walk/FileSystem.h"
#include "info/walk/ImageNames.h"

namespace {

namespace fs = std::filesystem;

// An entry the system refused to look at (in a folder that can be listed
// but not entered) is of unknown kind.
enum class EntryKind { folder, file, link, other, unknown };

struct Entry {
    std::string name;
    EntryKind kind;
    // False when the system's name does not convert to d88info's text.
    bool converted;
    // Why the system would not let the walk look at an entry of unknown kind.
    std::error_code whyUnknown;
};

// What the walk says of a name that does not convert.
constexpr const char* unconvertedName = "the name is not valid Unicode";

// From what listing the folder gave, so that no entry but a link costs a
// look of its own where the system tells the type with the name.
EntryKind kindOf(const fs::directory_entry& entry, std::error_code& error)
{
    fs::file_status status = entry.symlink_status(error);
    if (error) {
        // On Windows, an entry past MAX_PATH is looked at in its long form.
        status = fs::symlink_status(longForm(entry.path()), error);
    }
    if (error) {
        return EntryKind::unknown;
    }
    if (fs::is_symlink(status)) {
        return EntryKind::link;
    }
    if (fs::is_directory(status)) {
        // Windows tells no link from a folder here: a junction or a folder
        // link is a reparse point, and is taken as a link.
        return isReparsePoint(longForm(entry.path())) ? EntryKind::link : EntryKind::folder;
    }
    if (fs::is_regular_file(status)) {
        return EntryKind::file;
    }
    return EntryKind::other;
}

// A folder past MAX_PATH on Windows, listed by the system's own calls: a
// reparse point is a link, and an entry that is neither folder nor link a
// file, whose open tells later whether it is a regular one.
void listDeepFolder(const fs::path& native, std::vector<Entry>& entries, std::error_code& error)
{
    std::vector<LongEntry> found;
    (void)listLongFolder(native, found, error);
    for (const LongEntry& entry : found) {
        std::string name;
        const bool converted = textOf(entry.name, name);
        const EntryKind kind = entry.link ? EntryKind::link : entry.folder ? EntryKind::folder : EntryKind::file;
        entries.push_back({name, kind, converted, std::error_code()});
    }
}

bool hasImageOrArchiveName(const std::string& name) { return hasImageName(name) || hasArchiveName(name); }

std::string joinPath(const std::string& folder, const std::string& name)
{
#ifdef _WIN32
    // The separator the user wrote, or else the backslash.
    const std::size_t last = folder.find_last_of("/\\");
    const char separator = last == std::string::npos ? '\\' : folder[last];
    const bool ended = !folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':');
#else
    const char separator = '/';
    const bool ended = !folder.empty() && folder.back() == '/';
#endif
    return ended ? folder + name : folder + separator + name;
}

}  // namespace

std::string reasonFor(const std::error_code& error)
{
    if (error == std::errc::no_such_file_or_directory) {
        return "no such file or folder";
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return "permission denied";
    }
    if (error == std::errc::filename_too_long || isPathTooLong(error)) {
        return "the path is too long";
    }
    return error.message();
}

std::string unreadFolderNote(const std::string& path, const std::string& reason)
{
    return "cannot read the folder '" + escapeControls(path) + "': " + reason;
}

void CollectionWalk::handOnFile(const std::string& path, bool archive)
{
    reading.take(archive ? FoundFile::archive(path) : FoundFile::image(path));
}

void CollectionWalk::note(const std::string& text) { reading.take(FoundFile::note(text)); }

void CollectionWalk::walkPath(const std::string& path)
{
    std::error_code error;
    fs::path native;
    if (!nativePath(path, native)) {
        progress.addFound(1);
        reading.take(FoundFile::unreadable(path, unconvertedName));
        return;
    }
    const fs::file_status status = fs::status(native, error);
    if (fs::is_directory(status)) {
        walkFolder(path, native);
        return;
    }
    progress.addFound(1);
    if (error) {
        reading.take(FoundFile::unreadable(path, reasonFor(error)));
    } else if (fs::is_regular_file(status) || fs::is_fifo(status)) {
        // A pipe or FIFO named is read as d88cut reads one; in a folder it
        // is passed by.
        reading.take(FoundFile::namedOnCommandLine(path));
    } else {
        reading.take(FoundFile::unreadable(path, "not a regular file"));
    }
}

void CollectionWalk::walkFolder(const std::string& path, const fs::path& native)
{
    // A folder already on the way down to here (reached again through a
    // bind mount, or a link that Windows does not show as one) is not
    // entered again, so that every walk ends.
    FolderId id;
    const bool known = folderIdOf(native, id);
    if (known && std::find(foldersOnPath.begin(), foldersOnPath.end(), id) != foldersOnPath.end()) {
        return;
    }
    if (known) {
        foldersOnPath.push_back(id);
    }
    listFolder(path, native);
    if (known) {
        foldersOnPath.pop_back();
    }
}

void CollectionWalk::listFolder(const std::string& path, const fs::path& native)
{
    progress.enterFolder(path);
    std::vector<Entry> entries;
    std::error_code error;
    if (isPastPathLimit(native)) {
        listDeepFolder(native, entries, error);
    } else {
        fs::directory_iterator listing(native, error);
        for (const fs::directory_iterator end; !error && listing != end; listing.increment(error)) {
            std::string name;
            const bool converted = textOf(listing->path().filename(), name);
            std::error_code why;
            const EntryKind kind = kindOf(*listing, why);
            entries.push_back({name, kind, converted, kind == EntryKind::unknown ? why : std::error_code()});
        }
    }
    if (error) {
        foldersRead = false;
        const std::string reason = isPathTooLong(error) ? "the path is too long" : reasonFor(error);
        note(unreadFolderNote(path, reason));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    progress.addFound(std::count_if(entries.begin(), entries.end(), [](const Entry& entry) {
        return entry.kind != EntryKind::folder && entry.kind != EntryKind::other && hasImageOrArchiveName(entry.name);
    }));
    for (const Entry& entry : entries) {
        // An entry the walk may not look at may be a folder of images: it
        // is said, never passed over in silence.
        if (entry.kind == EntryKind::unknown && !hasImageOrArchiveName(entry.name)) {
            foldersRead = false;
            note("cannot look at '" + escapeControls(joinPath(path, entry.name)) + "': " + reasonFor(entry.whyUnknown));
            continue;
        }
        if (entry.kind != EntryKind::folder && !hasImageOrArchiveName(entry.name)) {
            continue;
        }
        const std::string child = joinPath(path, entry.name);
        // A file is opened by its text; a folder or a link is looked at
        // through its system's path. A name that converted, joined to a
        // folder's path that did, converts too.
        fs::path childNative;
        if (!entry.converted || (entry.kind != EntryKind::file && !nativePath(child, childNative))) {
            // Such a name cannot be opened by d88info's text of it.
            if (entry.kind == EntryKind::folder) {
                foldersRead = false;
                note(unreadFolderNote(child, unconvertedName));
            } else {
                reading.take(FoundFile::unreadable(child, unconvertedName));
            }
            continue;
        }
        if (entry.kind == EntryKind::folder) {
            walkFolder(child, childNative);
            continue;
        }
        const bool archive = hasArchiveName(entry.name);
        // One of unknown kind is handed on as a file, whose open tells what
        // it is, or why it cannot be read.
        if (entry.kind == EntryKind::file || entry.kind == EntryKind::unknown) {
            handOnFile(child, archive);
            continue;
        }
        fs::file_type type = fs::file_type::unknown;
        if (entry.kind == EntryKind::link) {
            const fs::file_status status = fs::status(childNative, error);
            if (error) {
                reading.take(FoundFile::unreadable(child, reasonFor(error)));
                continue;
            }
            type = status.type();
        }
        if (type == fs::file_type::regular) {
            handOnFile(child, archive);
        } else if (type != fs::file_type::directory) {
            note("passed by '" + escapeControls(child) + "': not a regular file");
        }
    }
}
