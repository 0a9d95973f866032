// The floor of d88info's walk through archives: finds every .zip under the
// paths given, opens each with the archive reader and inflates, with zlib
// and its CRC-32 check, every member whose name ends in .d88, without
// looking at the bytes. What d88info adds to that is its own: the D88
// reader, the reports and the walk's order. Exit status 1 when a member
// does not read.
//
//   zip_floor PATH...

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "d88/FileSource.h"
#include "archive/ZipArchive.h"

namespace {

bool endsWith(const std::string& text, const char* ending)
{
    const std::string tail = ending;
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    FileSource file;
    ZipArchive archive;
    std::vector<std::uint8_t> bytes;
    long long members = 0;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        std::vector<std::filesystem::path> archives;
        if (std::filesystem::is_directory(argv[i], error)) {
            for (std::filesystem::recursive_directory_iterator it(argv[i], error), end; !error && it != end;
                 it.increment(error)) {
                if (it->is_regular_file(error) && endsWith(it->path().string(), ".zip")) {
                    archives.push_back(it->path());
                }
            }
        } else {
            archives.emplace_back(argv[i]);
        }
        for (const std::filesystem::path& path : archives) {
            if (!file.open(path.string().c_str()) || archive.open(file) != ArchiveStatus::ok) {
                status = 1;
                continue;
            }
            ZipMember member;
            while (archive.next(member)) {
                if (!endsWith(member.rawName, ".d88")) {
                    continue;
                }
                ++members;
                if (archive.read(member, bytes) != ArchiveStatus::ok) {
                    status = 1;
                }
            }
            file.close();
        }
    }
    std::printf("%lld members inflated\n", members);
    return status;
}
