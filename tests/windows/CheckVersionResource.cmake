# Fails unless the version resource of EXECUTABLE, as QUERY (version_query)
# prints it under RUN (the wine wrapper), is the text of EXPECTED.
# Run with -DRUN=... -DQUERY=... -DEXECUTABLE=... -DEXPECTED=... -P.
execute_process(COMMAND ${RUN} ${QUERY} ${EXECUTABLE} OUTPUT_VARIABLE shown ERROR_VARIABLE errors
                RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT shown STREQUAL expected)
    message(FATAL_ERROR "The version resource of ${EXECUTABLE} (status ${status}):\n${shown}${errors}"
                        "expected:\n${expected}")
endif()
message(STATUS "${shown}")
