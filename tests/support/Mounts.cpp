/*
 * Makes a tmpfs or a bind mount in a constructor and takes it away in the destructor. A mount that
 * cannot be made does not throw: the constructor stores a reason and returns early. The mounted
 * flag is set only after the mount call succeeds, so the destructor never detaches something this
 * object did not put there.
 */
#include "tests/support/Mounts.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SmallFileSystem::SmallFileSystem(const std::filesystem::path& mountFolder, std::size_t pages) : folder(mountFolder)
{
    if (geteuid() != 0) {
        reason = "mounting a small tmpfs for a full disk takes root";
        return;
    }
    // The page counts of the tests hold only where a page is 4 KiB.
    if (sysconf(_SC_PAGESIZE) != static_cast<long>(pageBytes)) {
        reason = "this machine's pages are not 4 KiB, so a tmpfs is not counted in them";
        return;
    }
    // The size is given in bytes, so 4 pages become size=16384. Mode 0777 lets users other than
    // root write there too.
    const std::string options = "size=" + std::to_string(pages * pageBytes) + ",mode=0777";
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        reason = std::string("a tmpfs could not be mounted here: ") + std::strerror(errno);
        return;
    }
    isMounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // Detached, so that a test that left something open there still ends.
    if (isMounted) {
        umount2(folder.c_str(), MNT_DETACH);
    }
}

BindMount::BindMount(const std::filesystem::path& source, const std::filesystem::path& point) : mountPoint(point)
{
    if (geteuid() != 0) {
        reason = "a bind mount takes root";
        return;
    }
    // A bind mount takes no file system type and no options, hence the null pointers.
    if (mount(source.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        reason = std::string("a bind mount could not be made here: ") + std::strerror(errno);
        return;
    }
    isMounted = true;
}

BindMount::~BindMount()
{
    if (isMounted) {
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
}
