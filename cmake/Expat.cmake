# expat for the builds that carry it in themselves, the Windows programs
# and the page: Debian's own source package (DebianSource.cmake), built as a
# static library with this build's toolchain. The result is the target
# EXPAT::EXPAT, as find_package(EXPAT) gives it on Linux.
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)

set(expatRoot ${PROJECT_BINARY_DIR}/expat)
set(expatSource ${expatRoot}/source)
d88cut_debian_source(expat ${expatRoot} expat/CMakeLists.txt "d88info reads XML lists with expat")

# Debian's patches test XML_DTD for the value 1 that its autotools build
# gives, where expat's CMake template defines it empty: the template is
# made to give the 1 too.
set(expatConfig ${expatSource}/expat/expat_config.h.cmake)
file(READ ${expatConfig} expatConfigText)
string(REPLACE "#cmakedefine XML_DTD\n" "#cmakedefine XML_DTD 1\n" expatConfigFixed "${expatConfigText}")
if(NOT expatConfigFixed STREQUAL expatConfigText)
    file(WRITE ${expatConfig} "${expatConfigFixed}")
endif()

set(expatInstall ${expatRoot}/install)
set(expatLibrary ${expatInstall}/lib/libexpat.a)
# Debian's emscripten runs node with its modules from Debian's folder, also
# when the build is run without the preset's environment.
set(expatEnvironment ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(expat_build
    SOURCE_DIR ${expatSource}/expat
    BINARY_DIR ${expatRoot}/build
    INSTALL_DIR ${expatInstall}
    CONFIGURE_COMMAND ${expatEnvironment} ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S <SOURCE_DIR> -B <BINARY_DIR>
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_INSTALL_LIBDIR=lib
        -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF
        -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
    BUILD_COMMAND ${expatEnvironment} ${CMAKE_COMMAND} --build <BINARY_DIR>
    INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR>
    BUILD_BYPRODUCTS ${expatLibrary})

# The headers' folder is named before the library is built.
file(MAKE_DIRECTORY ${expatInstall}/include)
add_library(d88cut_expat INTERFACE)
target_include_directories(d88cut_expat SYSTEM INTERFACE ${expatInstall}/include)
# expat's header declares a DLL's functions unless told the library is static.
target_compile_definitions(d88cut_expat INTERFACE XML_STATIC)
target_link_libraries(d88cut_expat INTERFACE ${expatLibrary})
add_dependencies(d88cut_expat expat_build)
add_library(EXPAT::EXPAT ALIAS d88cut_expat)
