# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
# The -posix compilers give the C++ threads that GoogleTest needs; the
# programs run on this machine under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwPrefix x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${mingwPrefix}-gcc-posix)
find_program(CMAKE_CXX_COMPILER NAMES ${mingwPrefix}-g++-posix)
find_program(CMAKE_RC_COMPILER NAMES ${mingwPrefix}-windres)
if(NOT CMAKE_CXX_COMPILER OR NOT CMAKE_C_COMPILER OR NOT CMAKE_RC_COMPILER)
    message(FATAL_ERROR "The MinGW-w64 cross compiler (${mingwPrefix}-g++-posix and ${mingwPrefix}-windres) "
                        "was not found; on Debian install g++-mingw-w64-x86-64.")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${mingwPrefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(CMAKE_CROSSCOMPILING_EMULATOR NAMES wine)
