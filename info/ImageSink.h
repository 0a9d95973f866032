#pragma once

#include <string>

// What a walk hands on, in walk order: each file to read as an image or as
// an archive of images, each file named on the command line, which is read
// as one or the other by its bytes, and each path that was to be read and
// cannot be.
class ImageSink {
public:
    ImageSink() = default;
    virtual ~ImageSink() = default;
    ImageSink(const ImageSink&) = delete;
    ImageSink& operator=(const ImageSink&) = delete;

    virtual void image(const std::string& path) = 0;
    virtual void archive(const std::string& path) = 0;
    virtual void named(const std::string& path) = 0;
    virtual void unreadable(const std::string& path, const std::string& reason) = 0;
};
