# zlib for the page, which carries it in itself: Debian's own source package
# (DebianSource.cmake), of which the inflater and CRC-32 are built as a
# static library with this build's toolchain, so that the page inflates a
# member as the programs do, into the reader's own memory. The result is
# the target ZLIB::ZLIB, as find_package(ZLIB) gives it on Linux.
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)

set(zlibRoot ${PROJECT_BINARY_DIR}/zlib)
set(zlibSource ${zlibRoot}/source)
d88cut_debian_source(zlib ${zlibRoot} inflate.c "the page inflates ZIP members with zlib")

enable_language(C)
add_library(d88cut_zlib STATIC ${zlibSource}/adler32.c ${zlibSource}/crc32.c ${zlibSource}/inffast.c
                               ${zlibSource}/inflate.c ${zlibSource}/inftrees.c ${zlibSource}/zutil.c)
target_include_directories(d88cut_zlib SYSTEM PUBLIC ${zlibSource})
add_library(ZLIB::ZLIB ALIAS d88cut_zlib)
