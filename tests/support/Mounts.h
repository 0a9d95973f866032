#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Mounts for the length of one test, to stand in for a disk that fills up
// or a file that cannot be replaced. Mounting takes root; where it cannot be
// done, mounted() is false and whyNot() says why, for the test's skip.

// A file system of a few 4 KiB pages (a tmpfs) mounted on an empty folder
// for the length of one test: a nearly full disk that a test can fill.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& folder, std::size_t pages);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return isMounted; }
    const std::string& whyNot() const { return reason; }

    static constexpr std::size_t pageBytes = 4096;

private:
    std::filesystem::path folder;
    bool isMounted = false;
    std::string reason;
};

// One file or folder mounted at a second place as well (a bind mount), for
// the length of one test: a folder inside itself, say, one folder under
// endless paths.
class BindMount {
public:
    BindMount(const std::filesystem::path& source, const std::filesystem::path& mountPoint);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool mounted() const { return isMounted; }
    const std::string& whyNot() const { return reason; }

private:
    std::filesystem::path mountPoint;
    bool isMounted = false;
    std::string reason;
};

// A file mounted over another: the file at the mount point takes writing,
// but no rename replaces it.
class FileOverFile : public BindMount {
public:
    using BindMount::BindMount;
};
