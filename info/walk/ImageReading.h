#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d88/D88Image.h"
#include "info/facts/ImageFacts.h"
#include "info/walk/CollectionWalk.h"
#include "info/walk/ReadingOutput.h"
#include "rules/CutTable.h"
#include "zip/ArchiveFile.h"
#include "zip/ZipArchive.h"

// Opens each image the walk finds with its own reader and hands its facts
// on to the output; in each archive, every member that is an image, inflated into
// memory that is kept from member to member and archive to archive, so that
// it grows only to the largest member read. It holds the reader's transfer
// buffer (transferBufferSize bytes): make it on the heap.
class ImageReading : public FoundFiles {
public:
    explicit ImageReading(ReadingOutput& readingOutput) : output(readingOutput) {}

    void image(const std::string& path) override;
    void archive(const std::string& path) override;
    // A file named on the command line is told by its bytes: it is an
    // archive when it starts as one or its name ends in .zip, and its
    // directory reads; or, read or not (a damaged archive), when both hold
    // and it does not start as a D88 image. Any other file is an image. A
    // D88 image starts with a disk name, text without the bytes 03 to 05 of
    // an archive's first signature, and ends in no central directory.
    void named(const std::string& path) override;
    void unreadable(const std::string& path, const std::string& reason) override;
    void note(const std::string& text) override { output.note(text); }

private:
    void unreadable(const ImagePlace& place, const std::string& reason);
    void readArchive(const std::string& path, ZipStatus status);

    ReadingOutput& output;
    // The reader and the buffer its sector reads land in: one image is open
    // at a time, however many this reading reads. The buffer is left as it
    // comes, so that the pages a run never reads into cost nothing.
    D88Image infoReader;
    std::uint8_t infoBuffer[transferBufferSize];
    ArchiveFile archiveFile;
    ZipArchive zip;
    std::vector<std::uint8_t> memberBytes;
};
