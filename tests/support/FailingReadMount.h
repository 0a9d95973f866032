#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "tests/support/ImageBuilder.h"

// A failing disk for the length of one test: a file system of its own
// (FUSE, served by a child process, failing_read_server) mounted on a fresh
// temporary folder, that holds one read-only file, the bytes of backing,
// and refuses with EIO ("Input/output error") every read request that
// reaches the byte at failFrom or any after it. Its file bypasses the page
// cache (direct_io): each read a program makes reaches the server as asked,
// with no readahead, so a read that spans the failing byte fails whole,
// also when it starts before it, and a read that fails once fails again.
// The kernel hands on a read of more than 128 KiB in pieces: the pieces
// before the failing byte arrive, and the read comes back short.
//
// Where it cannot be mounted (no libfuse3 when the tests were built, no
// /dev/fuse, mounting refused), mounted() is false and whyNot() says why,
// for the test's skip. It is unmounted on destruction.
class FailingReadMount {
public:
    // A failFrom past the backing file's size lets every read of the file
    // through (see neverFails).
    FailingReadMount(const std::filesystem::path& backing, std::uint64_t failFrom,
                     const std::string& name = "image.d88");
    ~FailingReadMount();
    FailingReadMount(const FailingReadMount&) = delete;
    FailingReadMount& operator=(const FailingReadMount&) = delete;

    bool mounted() const { return isMounted; }
    const std::string& whyNot() const { return reason; }
    // The served file's path: the mount point and the name.
    std::filesystem::path file() const { return mountPoint / fileName; }

    static constexpr std::uint64_t neverFails = std::numeric_limits<std::uint64_t>::max();

private:
    void stopServer();

    TempDir folder;
    std::filesystem::path mountPoint;
    std::string fileName;
    pid_t server = -1;
    bool isMounted = false;
    std::string reason;
};
