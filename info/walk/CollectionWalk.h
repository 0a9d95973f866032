#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "info/text/Progress.h"
#include "info/walk/FileSystem.h"

// One thing a walk hands on, in walk order: a file to read as an image or
// as an archive of images, a file named on the command line, which is read
// as one or the other by its bytes, a path that was to be read and cannot
// be, or a note of the walk's own, which keeps its place among them.
struct FoundFile {
    enum class Kind { image, archive, namedOnCommandLine, unreadable, note };

    static FoundFile image(const std::string& path) { return {Kind::image, path, {}}; }
    static FoundFile archive(const std::string& path) { return {Kind::archive, path, {}}; }
    static FoundFile namedOnCommandLine(const std::string& path) { return {Kind::namedOnCommandLine, path, {}}; }
    static FoundFile unreadable(const std::string& path, const std::string& reason)
    {
        return {Kind::unreadable, path, reason};
    }
    // A folder that cannot be read, a file passed by: the text after
    // "d88info: ".
    static FoundFile note(const std::string& text) { return {Kind::note, {}, text}; }

    Kind kind = Kind::image;
    std::string path;
    // Why the path cannot be read, or the note.
    std::string text;
};

// Where a walk hands on what it finds: to be read in walk order.
class FoundFiles {
public:
    FoundFiles() = default;
    virtual ~FoundFiles() = default;
    FoundFiles(const FoundFiles&) = delete;
    FoundFiles& operator=(const FoundFiles&) = delete;

    virtual void take(const FoundFile& file) = 0;
    // After the walk's last path: whatever was handed on is written by now.
    virtual void finish() {}
};

// Walks the paths of the command line in a stable order. A file named there
// is handed on as named on the command line, to be read as an image or an
// archive by its bytes whatever its name (a link to it is followed), and a
// folder, named or found, is walked through: its entries sorted by name in
// byte order, each folder walked where its name falls. Found in a folder,
// only files whose name ends in .d88, .d77, .d68 or .88d (in any case) are
// taken, as images, and those whose name ends in .zip, .lzh or .lha, as
// archives; a link to a folder is not followed (on Windows, neither a
// folder that is a reparse point), a folder already on the way down to the
// current one is not entered again, and a FIFO, device or socket of such a
// name is passed by with a note, never opened. A name that does not convert
// to text is reported as a path that cannot be read.
//
// Paths are the bytes the user gave, the names joined to them as UTF-8.
class CollectionWalk {
public:
    CollectionWalk(FoundFiles& foundFiles, Progress& walkProgress) : reading(foundFiles), progress(walkProgress) {}

    void walkPath(const std::string& path);
    // False once a folder could not be listed.
    bool everyFolderRead() const { return foldersRead; }

private:
    // Enters a folder, unless it is on the way down to here already.
    void walkFolder(const std::string& path, const std::filesystem::path& native);
    // Lists a folder, and walks its entries in order.
    void listFolder(const std::string& path, const std::filesystem::path& native);
    // A file found in a folder, to read as an image or as an archive.
    void handOnFile(const std::string& path, bool archive);
    void note(const std::string& text);

    // Where the walk hands on what it finds: the reading.
    FoundFiles& reading;
    Progress& progress;
    bool foldersRead = true;
    // The folders on the way down to the one being walked.
    std::vector<FolderId> foldersOnPath;
};

// The words d88info gives for a path that cannot be read.
std::string reasonFor(const std::error_code& error);
// The walk's note for a folder that cannot be read, after "d88info: ".
std::string unreadFolderNote(const std::string& path, const std::string& reason);
