# What `cmake --install` puts where, and the release archives CPack makes from
# it: a ZIP for Windows (from a MinGW or other Windows build), a ZIP of the
# page's site folder (from the emscripten build), a .tar.gz elsewhere, or
# with D88CUT_DEBIAN_PACKAGE a Debian package. Only the
# programs and their documents are installed; the libraries, tests, image
# builder and benchmark stay in the build tree. CPack installs with the
# programs stripped; the build tree keeps their symbols for debugging.

option(D88CUT_DEBIAN_PACKAGE "Install the files as a Debian package lays them out, and package a .deb" OFF)
set(D88CUT_RELEASE_DIR "" CACHE PATH "A folder that gathers every package made, with their SHA256SUMS")
set(D88CUT_MAINTAINER "the d88cut developers <d88cut@example.org>" CACHE STRING
    "The maintainer of the Debian package, with a mail address")

if(EMSCRIPTEN)
    # The page's archive: the site folder as the build makes it, with the
    # license beside the page.
    install(DIRECTORY ${PROJECT_BINARY_DIR}/site/ DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
elseif(WIN32)
    # The Windows archive is flat: d88cut.exe with the README and the license
    # beside it, and d88info's guide in info/, where the README's link finds it.
    set(d88cut_bin_dir .)
    set(d88cut_doc_dir .)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${d88cut_doc_dir})
    install(FILES ${PROJECT_SOURCE_DIR}/info/README.md DESTINATION ${d88cut_doc_dir}/info)
elseif(D88CUT_DEBIAN_PACKAGE)
    # Debian's layout: manual pages and the changelog compressed, as a
    # README of more than 4 kB; the license in the copyright file, in the
    # machine-readable form.
    include(GNUInstallDirs)
    set(d88cut_bin_dir ${CMAKE_INSTALL_BINDIR})
    set(debianDir ${PROJECT_BINARY_DIR}/debian)

    string(REGEX REPLACE "^Copyright (\\([cC]\\) )?" "" copyrightHolders "${d88cutCopyright}")
    # The permission text after the copyright line, each line indented and
    # each empty one a lone dot.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenceText)
    string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" licenceText "${licenceText}")
    string(STRIP "${licenceText}" licenceText)
    string(REPLACE "\n\n" "\n.\n" licenceText "${licenceText}")
    string(REPLACE "\n" "\n " licenceText " ${licenceText}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${debianDir}/copyright @ONLY)

    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${D88CUT_MAINTAINER}")
    # The date of the configuration, or SOURCE_DATE_EPOCH's.
    string(TIMESTAMP releaseDate "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${debianDir}/changelog @ONLY)

    # gzip -9n: the best compression, with no name or time in the header.
    find_program(D88CUT_GZIP gzip REQUIRED)
    set(compressed "")
    foreach(source IN ITEMS ${PROJECT_SOURCE_DIR}/man/d88cut.1 ${PROJECT_SOURCE_DIR}/man/d88info.1
                            ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/info/README.md
                            ${debianDir}/changelog)
        get_filename_component(name ${source} NAME)
        # d88info's guide keeps its folder, beside the README as in the sources.
        if(source STREQUAL "${PROJECT_SOURCE_DIR}/info/README.md")
            set(name info/README.md)
        endif()
        set(output ${debianDir}/gz/${name}.gz)
        add_custom_command(OUTPUT ${output}
                           COMMAND ${CMAKE_COMMAND} -E copy ${source} ${debianDir}/gz/${name}
                           COMMAND ${D88CUT_GZIP} -9nf ${debianDir}/gz/${name}
                           DEPENDS ${source} VERBATIM)
        list(APPEND compressed ${output})
    endforeach()
    add_custom_target(debian_documents ALL DEPENDS ${compressed})

    install(FILES ${debianDir}/gz/d88cut.1.gz ${debianDir}/gz/d88info.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${debianDir}/copyright ${debianDir}/gz/changelog.gz ${debianDir}/gz/README.md.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${debianDir}/gz/info/README.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}/info)
else()
    include(GNUInstallDirs)
    set(d88cut_bin_dir ${CMAKE_INSTALL_BINDIR})
    set(d88cut_doc_dir ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/man/d88cut.1 ${PROJECT_SOURCE_DIR}/man/d88info.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${d88cut_doc_dir})
    install(FILES ${PROJECT_SOURCE_DIR}/info/README.md DESTINATION ${d88cut_doc_dir}/info)
endif()

if(NOT EMSCRIPTEN)
    install(TARGETS d88cut d88info RUNTIME DESTINATION ${d88cut_bin_dir})
endif()

set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "the d88cut developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
if(EMSCRIPTEN)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME web)
    set(CPACK_STRIP_FILES OFF)
elseif(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    else()
        set(CPACK_SYSTEM_NAME win32)
    endif()
elseif(D88CUT_DEBIAN_PACKAGE)
    set(CPACK_GENERATOR DEB)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    # The libraries the programs load, found by dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The long description, in lines of Debian's width.
    string(CONCAT CPACK_PACKAGE_DESCRIPTION
        "d88cut cuts the six files of the Disk A of a D88 floppy-disk image,\n"
        "DRIVER and MUS00 to MUS04, into the current directory, reading each\n"
        "sector by its identification; a Disk B is reported and any other disk\n"
        "passed over. The image is only read.\n"
        "\n"
        "d88info, its read-only companion, shows what D88 images or whole folders\n"
        "of them hold and what d88cut makes of them: the disks, their tracks and\n"
        "sectors, and how each cut would go, as a report, one line per image or\n"
        "JSON Lines.")
else()
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# After each package: its line in the SHA256SUMS beside it, and the package
# with its line in D88CUT_RELEASE_DIR's SHA256SUMS when that is set.
set(CPACK_D88CUT_RELEASE_DIR "${D88CUT_RELEASE_DIR}")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ReleaseSums.cmake)
include(CPack)
