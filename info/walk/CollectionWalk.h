#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "info/text/Progress.h"
#include "info/walk/FileSystem.h"

// What a walk hands on, in walk order: each file to read as an image or as
// an archive of images, each file named on the command line, which is read
// as one or the other by its bytes, each path that was to be read and
// cannot be, and the walk's own notes, which keep their place among them.
class FoundFiles {
public:
    FoundFiles() = default;
    virtual ~FoundFiles() = default;
    FoundFiles(const FoundFiles&) = delete;
    FoundFiles& operator=(const FoundFiles&) = delete;

    virtual void image(const std::string& path) = 0;
    virtual void archive(const std::string& path) = 0;
    virtual void named(const std::string& path) = 0;
    virtual void unreadable(const std::string& path, const std::string& reason) = 0;
    // A folder that cannot be read, a file passed by: the text after
    // "d88info: ".
    virtual void note(const std::string& text) = 0;
    // After the walk's last path: whatever was handed on is written by now.
    virtual void finish() {}
};

// Walks the paths of the command line in a stable order. A file named there
// is handed on as named, to be read as an image or an archive by its bytes
// whatever its name (a link to it is followed), and a folder, named or
// found, is walked through: its entries sorted by name in byte order, each
// folder walked where its name falls. Found in a folder, only files whose
// name ends in .d88, .d77, .d68 or .88d (in any case) are taken, as images,
// and those whose name ends in .zip, .lzh or .lha, as archives; a link to a folder is not
// followed (on Windows, neither
// a folder that is a reparse point), a folder already on the way down to
// the current one is not entered again, and a FIFO, device or socket of
// such a name is passed by with a note, never opened. A name that does not
// convert to text is reported as a path that cannot be read.
//
// Paths are the bytes the user gave, the names joined to them as UTF-8.
class CollectionWalk {
public:
    CollectionWalk(FoundFiles& foundFiles, Progress& walkProgress) : found(foundFiles), progress(walkProgress) {}

    void walkPath(const std::string& path);
    // False once a folder could not be listed.
    bool everyFolderRead() const { return foldersRead; }

private:
    void walkFolder(const std::string& path, const std::filesystem::path& native);
    void listFolder(const std::string& path, const std::filesystem::path& native);
    void take(const std::string& path, bool archive);
    void note(const std::string& text);

    FoundFiles& found;
    Progress& progress;
    bool foldersRead = true;
    // The folders on the way down to the one being walked.
    std::vector<FolderId> foldersOnPath;
};

// The words d88info gives for a path that cannot be read.
std::string reasonFor(const std::error_code& error);
// The walk's note for a folder that cannot be read, after "d88info: ".
std::string unreadFolderNote(const std::string& path, const std::string& reason);
