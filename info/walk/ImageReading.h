#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d88/FileSource.h"
#include "info/facts/FactsReader.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/ReadingOutput.h"
#include "zip/LzhArchive.h"
#include "zip/ZipArchive.h"

// Opens each file the walk finds once, as one file source that is told an
// archive or an image by its bytes and then read through by the archive
// reader or the facts reader, whose facts go to the output; in each
// archive, every member that is an image, inflated into memory that is kept
// from member to member and archive to archive, so that it grows only to
// the largest member read.
class ImageReading : public FoundFiles {
public:
    explicit ImageReading(ReadingOutput& readingOutput) : output(readingOutput) {}

    void image(const std::string& path) override;
    void archive(const std::string& path) override;
    // A file named on the command line is told by its bytes: it is an
    // archive when it starts as one, its name ends in .zip or it does not
    // start as a D88 image (a self-extracting archive), and its directory
    // reads; or, read or not (a damaged archive), when it starts as an
    // archive, is named .zip and does not start as a D88 image. It is an
    // LZH archive when its first header checks, or its name ends in .lzh or
    // .lha and it does not start as a D88 image. Any other file is an image.
    // A D88 image starts with a disk name, text without the bytes 03 to 05
    // of an archive's first signature, and ends in no central directory.
    void named(const std::string& path) override;
    void unreadable(const std::string& path, const std::string& reason) override;
    void note(const std::string& text) override { output.note(text); }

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
    void readArchive(const std::string& path, ZipStatus status);
    void readLzhArchive(ByteSource& archiveBytes, const std::string& path);

    ReadingOutput& output;
    // The file being read, image or archive: one is open at a time.
    FileSource file;
    ZipArchive zip;
    LzhArchive lzh;
    // The directory's entry read last, kept for its strings' room.
    ZipMember zipMember;
    FactsReader facts;
    std::vector<std::uint8_t> memberBytes;
};
