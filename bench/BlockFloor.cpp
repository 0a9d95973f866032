// The floor of a reader that walks many bytes: it reads BYTES bytes of FILE
// in 4 KiB blocks, one pread each, from the start of the file and from the
// start again each time it reaches the end. Given the bytes d88cut reads on
// an image, it is what any program pays to read as much.
//
//   read_blocks FILE BYTES

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int64_t blockSize = 4096;
std::uint8_t block[blockSize];

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_blocks FILE BYTES\n");
        return 2;
    }
    char* end = nullptr;
    const long long wanted = std::strtoll(argv[2], &end, 10);
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat status {};
    if (end == argv[2] || *end != '\0' || wanted < 0 || fd < 0 || fstat(fd, &status) != 0 || status.st_size <= 0) {
        std::fprintf(stderr, "read_blocks: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::int64_t size = status.st_size;
    std::int64_t position = 0;
    unsigned sum = 0;
    for (std::int64_t left = wanted; left > 0;) {
        const std::int64_t count = left < blockSize ? left : blockSize;
        const ssize_t got = ::pread(fd, block, static_cast<std::size_t>(count), static_cast<off_t>(position));
        if (got <= 0) {
            position = 0;
            continue;
        }
        sum += block[0];
        left -= got;
        position += got;
        if (position >= size) {
            position = 0;
        }
    }
    ::close(fd);
    // The sum keeps the reads from being left out.
    return static_cast<int>(sum & 0U);
}
