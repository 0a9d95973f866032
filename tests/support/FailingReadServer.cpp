// A file system (FUSE) of one read-only file that stands in for a failing
// disk: it holds the bytes of a backing file, read from it at each request,
// and refuses with EIO every read request that reaches the byte at a given
// offset or any after it. Its files are opened with direct_io, so that no
// page cache or readahead stands between a program's read and the request
// that the server answers.
//
//   failing_read_server BACKING FAIL_FROM NAME MOUNT_POINT
//
// It runs in the foreground until it is ended (SIGTERM unmounts it) or its
// file system is unmounted. FailingReadMount in the tests starts it.

#define FUSE_USE_VERSION 31

#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct ServedFile {
    int backing = -1;
    std::uint64_t failFrom = 0;
    std::string path;  // "/" and the file's name
};

ServedFile& served() { return *static_cast<ServedFile*>(fuse_get_context()->private_data); }

void* start(fuse_conn_info* /*connection*/, fuse_config* config)
{
    // Every read reaches the server as the program asked it.
    config->direct_io = 1;
    config->kernel_cache = 0;
    return fuse_get_context()->private_data;
}

int attributes(const char* path, struct stat* status, fuse_file_info* /*file*/)
{
    std::memset(status, 0, sizeof *status);
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0555;
        status->st_nlink = 2;
        return 0;
    }
    if (served().path != path) {
        return -ENOENT;
    }
    struct stat backing {};
    if (fstat(served().backing, &backing) != 0) {
        return -errno;
    }
    status->st_mode = S_IFREG | 0444;
    status->st_nlink = 1;
    status->st_size = backing.st_size;
    return 0;
}

int list(const char* path, void* entries, fuse_fill_dir_t fill, off_t /*offset*/, fuse_file_info* /*file*/,
         fuse_readdir_flags /*flags*/)
{
    if (std::strcmp(path, "/") != 0) {
        return -ENOTDIR;
    }
    fill(entries, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(entries, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(entries, served().path.c_str() + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int openFile(const char* path, fuse_file_info* file)
{
    if (served().path != path) {
        return -ENOENT;
    }
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    file->direct_io = 1;
    file->keep_cache = 0;
    return 0;
}

// The request's bytes from offset up to offset + size: refused whole when
// the failing byte or one after it is among them.
int readFile(const char* /*path*/, char* destination, std::size_t size, off_t offset, fuse_file_info* /*file*/)
{
    const ServedFile& file = served();
    if (offset < 0) {
        return -EINVAL;
    }
    if (size > 0 && static_cast<std::uint64_t>(offset) + size > file.failFrom) {
        return -EIO;
    }
    ssize_t arrived = -1;
    do {
        arrived = pread(file.backing, destination, size, offset);
    } while (arrived < 0 && errno == EINTR);
    return arrived < 0 ? -errno : static_cast<int>(arrived);
}

bool readOffset(const char* text, std::uint64_t& value)
{
    if (*text < '0' || *text > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0') {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    ServedFile file;
    const bool named = argc == 5 && argv[3][0] != '\0' && std::strchr(argv[3], '/') == nullptr;
    if (!named || !readOffset(argv[2], file.failFrom)) {
        std::fprintf(stderr, "Usage: %s BACKING FAIL_FROM NAME MOUNT_POINT\n", argc > 0 ? argv[0] : "server");
        return 2;
    }
    file.backing = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (file.backing < 0) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], argv[1], std::strerror(errno));
        return 1;
    }
    file.path = std::string("/") + argv[3];

    fuse_operations operations{};
    operations.init = start;
    operations.getattr = attributes;
    operations.readdir = list;
    operations.open = openFile;
    operations.read = readFile;

    // In the foreground and on one thread; read-only, and unmounted by
    // fusermount3 should the server die without unmounting.
    std::string program = argv[0];
    std::string foreground = "-f";
    std::string singleThread = "-s";
    std::string optionFlag = "-o";
    std::string options = "ro,auto_unmount,fsname=failing-read,subtype=failing-read";
    std::string mountPoint = argv[4];
    char* arguments[] = {program.data(),   foreground.data(), singleThread.data(),
                         optionFlag.data(), options.data(),    mountPoint.data(), nullptr};
    const int status = fuse_main(static_cast<int>(sizeof arguments / sizeof arguments[0]) - 1, arguments,
                                 &operations, &file);
    close(file.backing);
    return status;
}
