#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "d88/FileSource.h"
#include "info/facts/FactsReader.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/ReadingOutput.h"
#include "archive/Archive.h"
#include "archive/ArchiveFormats.h"

// Opens each file the walk finds once, as one file source that is told an
// archive or an image by its bytes and then read through by the archive
// reader or the facts reader, whose facts go to the output; in each
// archive, every member that is an image, inflated into memory that is kept
// from member to member and archive to archive, so that it grows only to
// the largest member read.
// What a file named on the command line is, told once, in this order:
//   1. what stands at its start: each archive format's first bytes, in the
//      table's order (archive/ArchiveFormats.h: a ZIP record, an LZH header
//      that checks); where a D88 disk header whose size fits in the file
//      stands there too (a disk named "PK" 03 04), the archive only if it
//      opens, else the image. Then a D88 disk header alone: an image;
//   2. else the format of its name's ending (.zip, .lzh, .lha);
//   3. else a format whose archive stands after a prefix (a
//      self-extracting program), in the table's order;
//   4. else an image.
// A file told an archive is read as one, and where it cannot be, is that
// archive's line, never an image of its bytes.
struct NamedKind {
    // The archive's format, or nullptr for an image.
    const ArchiveFormat* format = nullptr;
    // The file starts as an image too: an image unless the archive opens.
    bool orImage = false;
};
NamedKind tellNamed(ByteSource& bytes, std::string_view path);

class ImageReading : public FoundFiles {
public:
    explicit ImageReading(ReadingOutput& readingOutput);

    // Reads each file as its kind says.
    void take(const FoundFile& found) override;
    void image(const std::string& path);
    void archive(const std::string& path);
    // A file named on the command line is told by tellNamed.
    void namedOnCommandLine(const std::string& path);
    void unreadable(const std::string& path, const std::string& reason);
    void note(const std::string& text) { output.write(ReadingEvent::note(text)); }

    // Reads bytes that are already open (in the page, the file a user
    // gives) as a file named path on the command line is read.
    void readNamed(ByteSource& bytes, const std::string& path);
    // Reads bytes that are already open as a file the walk found is read:
    // an image, or an archive (LZH by its name's ending).
    void readFound(ByteSource& bytes, const std::string& path, bool archive);

private:
    bool openFile(const std::string& path, bool archive, bool named = false);
    void readImage(ByteSource& bytes, const std::string& path);
    void unreadable(const ImagePlace& place, const std::string& reason);
    Archive& reader(const ArchiveFormat& format);
    void readArchive(Archive& members, const std::string& path, ArchiveStatus opened);

    ReadingOutput& output;
    // The file being read, image or archive: one is open at a time.
    FileSource file;
    // A reader of each format, in the table's order, kept from archive to
    // archive with its buffers.
    std::vector<std::unique_ptr<Archive>> readers;
    // The member read last, kept for its strings' room.
    ArchiveMember member;
    FactsReader facts;
    std::vector<std::uint8_t> memberBytes;
};
