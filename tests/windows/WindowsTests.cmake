# The tests of the Windows build. GoogleTest is built for Windows from the
# machine's sources, and the test programs run under wine through
# wine-run.sh. The black-box tests start processes the POSIX way, so they are
# built for this machine in a tree of their own and run d88cut.exe under wine.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "The Windows tests run under wine, which was not found; on Debian install wine.")
endif()

set(D88CUT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${D88CUT_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# One wine prefix per build tree, in the temporary folder, made afresh by the
# first program of a test run and removed by its last test.
string(MD5 buildHash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${buildHash}" 0 12 buildHash)
set(winePrefix "\${TMPDIR:-/tmp}/d88cut-wine-${buildHash}")
set(wine "${CMAKE_CROSSCOMPILING_EMULATOR}")
get_filename_component(wineDir "${wine}" DIRECTORY)
find_program(D88CUT_WINESERVER NAMES wineserver HINTS "${wineDir}" REQUIRED)
set(wineserver "${D88CUT_WINESERVER}")
set(wineRun ${CMAKE_CURRENT_BINARY_DIR}/wine-run.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${wineRun} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/remove-wine-prefix.sh.in ${CMAKE_CURRENT_BINARY_DIR}/remove-wine-prefix.sh
               @ONLY)

# Every test program of this folder runs through the wrapper, and every test
# that runs one needs the prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${wineRun})
set(d88cutDiscoveryOptions DISCOVERY_TIMEOUT 120 PROPERTIES FIXTURES_REQUIRED winePrefix)
set(d88cutDiscoveryTimeout DISCOVERY_TIMEOUT 120)
set(d88cutWineFixture winePrefix)
add_test(NAME WindowsBuild.WinePrefixRemoved COMMAND sh ${CMAKE_CURRENT_BINARY_DIR}/remove-wine-prefix.sh)
set_tests_properties(WindowsBuild.WinePrefixRemoved PROPERTIES FIXTURES_CLEANUP winePrefix)

add_test(NAME WindowsBuild.ImportsOnlySystemDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXECUTABLE=$<TARGET_FILE:d88cut>
                 -P ${CMAKE_CURRENT_LIST_DIR}/CheckImports.cmake)
add_test(NAME WindowsBuild.InfoImportsOnlySystemDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXECUTABLE=$<TARGET_FILE:d88info>
                 -P ${CMAKE_CURRENT_LIST_DIR}/CheckImports.cmake)
# The archive reader's tests link zlib, statically as every program will.
add_test(NAME WindowsBuild.ZipTestsImportOnlySystemDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXECUTABLE=$<TARGET_FILE:d88zip_tests>
                 -P ${CMAKE_CURRENT_LIST_DIR}/CheckImports.cmake)

# The tests of the lists of known dumps link expat, built from Debian's
# source, statically as d88info does.
add_test(NAME WindowsBuild.DatTestsImportOnlySystemDlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXECUTABLE=$<TARGET_FILE:d88info_dat_tests>
                 -P ${CMAKE_CURRENT_LIST_DIR}/CheckImports.cmake)

# The black-box tests, built for this machine, against d88cut.exe.
include(ExternalProject)
ExternalProject_Add(host_cli_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/host
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug -DD88CUT_WERROR=${D88CUT_WERROR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target d88cut_cli_tests d88info_tests
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host/tests/d88cut_cli_tests ${CMAKE_BINARY_DIR}/host/tests/d88info_tests)
add_test(NAME WindowsBuild.CliTestsUnderWine COMMAND ${CMAKE_BINARY_DIR}/host/tests/d88cut_cli_tests)
set_tests_properties(WindowsBuild.CliTestsUnderWine PROPERTIES
    ENVIRONMENT "D88CUT_EXE=$<TARGET_FILE:d88cut>;D88CUT_LAUNCHER=${wineRun}"
    FIXTURES_REQUIRED winePrefix)
add_test(NAME WindowsBuild.InfoTestsUnderWine COMMAND ${CMAKE_BINARY_DIR}/host/tests/d88info_tests)
set_tests_properties(WindowsBuild.InfoTestsUnderWine PROPERTIES
    ENVIRONMENT "D88INFO_EXE=$<TARGET_FILE:d88info>;D88CUT_EXE=$<TARGET_FILE:d88cut>;D88CUT_LAUNCHER=${wineRun}"
    FIXTURES_REQUIRED winePrefix)

# The version resource of both programs, read back by Windows' own version
# functions under wine.
add_executable(version_query ${CMAKE_CURRENT_LIST_DIR}/VersionQuery.cpp)
target_link_libraries(version_query PRIVATE version d88cut_warnings)
target_link_options(version_query PRIVATE -municode)
foreach(program d88cut d88info)
    add_test(NAME WindowsBuild.VersionResourceOf${program}
             COMMAND ${CMAKE_COMMAND} -DRUN=${wineRun} -DQUERY=$<TARGET_FILE:version_query>
                     -DEXECUTABLE=$<TARGET_FILE:${program}> -DEXPECTED=${PROJECT_BINARY_DIR}/windows/${program}-version.txt
                     -P ${CMAKE_CURRENT_LIST_DIR}/CheckVersionResource.cmake)
    set_tests_properties(WindowsBuild.VersionResourceOf${program} PROPERTIES FIXTURES_REQUIRED winePrefix)
endforeach()
