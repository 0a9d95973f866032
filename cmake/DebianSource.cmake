# Libraries that the Windows programs and the page carry in themselves are
# built from Debian's own source packages: fetched into the build folder
# with apt-get (which needs a deb-src entry of Debian's main archive: see
# .ci/install-deps) and unpacked by dpkg-source, which checks every file
# against the package's .dsc and applies Debian's patches.
#
# d88cut_debian_source(PACKAGE ROOT MARKER WHY): PACKAGE's source unpacked
# into ROOT/source, once: a file MARKER there (a path inside the source)
# says it is. WHY says what the build needs it for, in the error that stops
# the build when it cannot be had.
function(d88cut_debian_source package root marker why)
    set(source ${root}/source)
    if(EXISTS ${source}/${marker})
        return()
    endif()
    find_program(D88CUT_APT_GET apt-get)
    find_program(D88CUT_DPKG_SOURCE dpkg-source)
    if(NOT D88CUT_APT_GET OR NOT D88CUT_DPKG_SOURCE)
        message(FATAL_ERROR "This build links ${package} from Debian's source package, and needs apt-get and "
                            "dpkg-source (dpkg-dev) to fetch and unpack it.")
    endif()
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/download)
    message(STATUS "Fetching ${package}'s source package with apt-get source")
    execute_process(COMMAND ${D88CUT_APT_GET} source --download-only ${package}
                    WORKING_DIRECTORY ${root}/download
                    RESULT_VARIABLE fetched OUTPUT_VARIABLE fetchOutput ERROR_VARIABLE fetchOutput)
    file(GLOB dsc ${root}/download/${package}_*.dsc)
    list(LENGTH dsc dscCount)
    if(NOT fetched EQUAL 0 OR NOT dscCount EQUAL 1)
        message(FATAL_ERROR "${package}'s source package could not be fetched ('apt-get source --download-only "
                            "${package}'), and this build cannot do without it: ${why}. It needs the network and "
                            "a deb-src entry of Debian's main archive (.ci/install-deps adds one, then runs "
                            "apt-get update). apt-get said:\n${fetchOutput}")
    endif()
    execute_process(COMMAND ${D88CUT_DPKG_SOURCE} -x ${dsc} ${source}
                    WORKING_DIRECTORY ${root}/download
                    RESULT_VARIABLE unpacked OUTPUT_VARIABLE unpackOutput ERROR_VARIABLE unpackOutput)
    if(NOT unpacked EQUAL 0 OR NOT EXISTS ${source}/${marker})
        file(REMOVE_RECURSE ${source})
        message(FATAL_ERROR "${package}'s source package did not unpack, or its files are not those its .dsc "
                            "lists (dpkg-source -x ${dsc}):\n${unpackOutput}")
    endif()
endfunction()
