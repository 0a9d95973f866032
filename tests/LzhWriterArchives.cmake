# Makes LZH archives with a real writer for the LZH reader's tests, at test
# time: Debian's jlha, in every header level (0, 1, 2) and every method it
# writes (-lh5-, -lh6-, -lh7-, and -lh0- with z), where it is installed;
# otherwise the file jlha-missing says so. The files they hold are written
# first, in OUT/in, for the tests to compare with: an image's text, an empty
# image, noise that stays stored, letters that give many codes of every
# kind, and a block repeated at 40,000 bytes, which only the 64 KiB window
# of -lh7- reaches back to.
# Run with -DOUT=folder -DJLHA=path-of-jlha-or-empty -P.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/in")
string(REPEAT "T28 R07 disk image bytes " 2000 text)
file(WRITE "${OUT}/in/image.d88" "${text}")
file(WRITE "${OUT}/in/empty.d88" "")
string(RANDOM LENGTH 20000 RANDOM_SEED 19 noise)
file(WRITE "${OUT}/in/noise.txt" "${noise}")
string(RANDOM LENGTH 150000 ALPHABET "abc" RANDOM_SEED 23 letters)
file(WRITE "${OUT}/in/letters.txt" "${letters}")
string(RANDOM LENGTH 40000 RANDOM_SEED 29 block)
string(REPEAT "${block}" 4 far)
file(WRITE "${OUT}/in/far.txt" "${far}")

if(NOT JLHA)
    file(WRITE "${OUT}/jlha-missing" "")
    return()
endif()
foreach(level 0 1 2)
    foreach(method o5 o6 o7 z)
        set(archive "${OUT}/level${level}-${method}.lzh")
        execute_process(COMMAND ${JLHA} a${level}${method} ${archive} image.d88 empty.d88 noise.txt letters.txt far.txt
                        WORKING_DIRECTORY "${OUT}/in" RESULT_VARIABLE status OUTPUT_QUIET)
        if(NOT status EQUAL 0 OR NOT EXISTS "${archive}")
            message(FATAL_ERROR "${archive} was not made: ${JLHA} gave ${status}")
        endif()
    endforeach()
endforeach()
