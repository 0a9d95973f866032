#pragma once

#include <string>

// What a walk hands on, in walk order: each file to read as an image, and
// each path that was to be read as one and cannot be.
class ImageSink {
public:
    ImageSink() = default;
    virtual ~ImageSink() = default;
    ImageSink(const ImageSink&) = delete;
    ImageSink& operator=(const ImageSink&) = delete;

    virtual void image(const std::string& path) = 0;
    virtual void unreadable(const std::string& path, const std::string& reason) = 0;
};
