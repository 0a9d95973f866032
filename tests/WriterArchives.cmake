# Makes archives with real writers for the archive reader's tests, at test
# time: CMake's own (cmake -E tar --format=zip) always, and Debian's zip
# (stored, deflated, encrypted, ZIP64, streamed to a pipe) where it is
# installed; otherwise the file zip-missing says so. The files they hold are
# written first, in OUT/in, for the tests to compare with.
# Run with -DOUT=folder -DZIP=path-of-zip-or-empty -P.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/in")
string(REPEAT "T28 R07 disk image bytes " 2000 text)
file(WRITE "${OUT}/in/image.d88" "${text}")
file(WRITE "${OUT}/in/empty.d88" "")
string(RANDOM LENGTH 20000 RANDOM_SEED 19 noise)
file(WRITE "${OUT}/in/noise.txt" "${noise}")
set(japanese "ディスク.d88")
file(WRITE "${OUT}/in/${japanese}" "${text}")

function(make archive)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OUTPUT" "" "COMMAND")
    # OUTPUT: the writer writes to a pipe, which it cannot seek back in.
    set(output "")
    if(arg_OUTPUT)
        set(output COMMAND cat OUTPUT_FILE "${OUT}/${archive}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${arg_COMMAND} ${output}
                    WORKING_DIRECTORY "${OUT}/in" RESULTS_VARIABLE status)
    string(REPLACE ";" "" status "${status}")
    string(REGEX REPLACE "^0+$" "0" status "${status}")
    if(NOT status EQUAL 0 OR NOT EXISTS "${OUT}/${archive}")
        message(FATAL_ERROR "${archive} was not made: ${arg_COMMAND} gave ${status}")
    endif()
endfunction()

make(cmake.zip COMMAND ${CMAKE_COMMAND} -E tar cf ../cmake.zip --format=zip image.d88 empty.d88 noise.txt ${japanese})
if(NOT ZIP)
    file(WRITE "${OUT}/zip-missing" "")
    return()
endif()
make(stored.zip COMMAND ${ZIP} -q -X -0 ../stored.zip image.d88 empty.d88 noise.txt)
make(deflated.zip COMMAND ${ZIP} -q -X -9 ../deflated.zip image.d88 empty.d88 noise.txt ${japanese})
make(encrypted.zip COMMAND ${ZIP} -q -X -P secret ../encrypted.zip image.d88 noise.txt)
make(zip64.zip COMMAND ${ZIP} -q -X -fz ../zip64.zip image.d88 empty.d88 noise.txt)
make(streamed.zip OUTPUT COMMAND ${ZIP} -q -X - image.d88 noise.txt)
