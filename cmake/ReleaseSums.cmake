# Run by CPack after it made a package (CPACK_POST_BUILD_SCRIPTS), while the
# package is still in CPack's work folder: enters its SHA-256 in the
# SHA256SUMS beside where it goes (CPACK_PACKAGE_DIRECTORY), in the form
# `sha256sum -c` reads; then, when CPACK_D88CUT_RELEASE_DIR is set, copies
# the package into that folder and enters it in the SHA256SUMS there.

# Replaces the line of each package in DIR/SHA256SUMS, keeps the lines of
# the other packages still there, and sorts them by name.
function(enter_sums dir)
    set(entries "")
    if(EXISTS ${dir}/SHA256SUMS)
        file(STRINGS ${dir}/SHA256SUMS lines)
        foreach(line IN LISTS lines)
            string(REGEX MATCH "^[0-9a-f]+  (.+)$" matched "${line}")
            if(matched AND EXISTS ${dir}/${CMAKE_MATCH_1})
                set(entry.${CMAKE_MATCH_1} "${line}")
                list(APPEND entries ${CMAKE_MATCH_1})
            endif()
        endforeach()
    endif()
    foreach(package IN LISTS CPACK_PACKAGE_FILES)
        get_filename_component(name ${package} NAME)
        file(SHA256 ${package} hash)
        set(entry.${name} "${hash}  ${name}")
        list(APPEND entries ${name})
    endforeach()
    list(REMOVE_DUPLICATES entries)
    list(SORT entries)
    set(sums "")
    foreach(name IN LISTS entries)
        string(APPEND sums "${entry.${name}}\n")
    endforeach()
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/SHA256SUMS "${sums}")
    message(STATUS "${dir}/SHA256SUMS:\n${sums}")
endfunction()

enter_sums(${CPACK_PACKAGE_DIRECTORY})
if(CPACK_D88CUT_RELEASE_DIR)
    foreach(package IN LISTS CPACK_PACKAGE_FILES)
        file(COPY ${package} DESTINATION ${CPACK_D88CUT_RELEASE_DIR})
    endforeach()
    enter_sums(${CPACK_D88CUT_RELEASE_DIR})
endif()
