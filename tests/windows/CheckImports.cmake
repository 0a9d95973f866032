# Fails unless EXECUTABLE imports system DLLs only: the Windows API and the C
# runtime that comes with Windows (msvcrt or the UCRT API sets), no MinGW
# runtime DLL. Run with -DOBJDUMP=... -DEXECUTABLE=... -P.
execute_process(COMMAND ${OBJDUMP} -p ${EXECUTABLE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXECUTABLE} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
    message(FATAL_ERROR "${EXECUTABLE} lists no imported DLL")
endif()
set(foreign "")
foreach(line IN LISTS lines)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" name)
    message(STATUS "imports ${dll}")
    if(NOT name MATCHES "^(kernel32|msvcrt|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
        list(APPEND foreign "${dll}")
    endif()
endforeach()
if(foreign)
    message(FATAL_ERROR "${EXECUTABLE} imports DLLs that are not part of Windows: ${foreign}")
endif()
