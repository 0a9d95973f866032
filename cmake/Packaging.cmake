# What `cmake --install` puts where, and the release archives CPack makes from
# it: a ZIP for Windows (from a MinGW or other Windows build), a .tar.gz
# elsewhere. Only the program and its documents are installed; the libraries,
# tests, image builder and benchmark stay in the build tree.

if(WIN32)
    # The Windows archive is flat: d88cut.exe with the README and the license
    # beside it.
    set(d88cut_bin_dir .)
    set(d88cut_doc_dir .)
else()
    include(GNUInstallDirs)
    set(d88cut_bin_dir ${CMAKE_INSTALL_BINDIR})
    set(d88cut_doc_dir ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/man/d88cut.1 ${PROJECT_SOURCE_DIR}/man/d88info.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(TARGETS d88cut d88info RUNTIME DESTINATION ${d88cut_bin_dir})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${d88cut_doc_dir})

set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "the d88cut developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    else()
        set(CPACK_SYSTEM_NAME win32)
    endif()
else()
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)
