# Run after a Qt Test executable is linked: writes its test functions, one a line, to
# FUNCTIONS_FILE. A listing that fails or finds nothing fails the build.
set(ENV{QT_QPA_PLATFORM} offscreen)
file(REMOVE "${FUNCTIONS_FILE}")
execute_process(COMMAND "${EXECUTABLE}" -functions
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT ${TIMEOUT})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} -functions ended with ${result}:\n${output}${errors}")
endif()

set(functions "")
string(REPLACE "\n" ";" lines "${output}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
        string(APPEND functions "${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(functions STREQUAL "")
    message(FATAL_ERROR "${EXECUTABLE} -functions listed no test function:\n${output}${errors}")
endif()
file(WRITE "${FUNCTIONS_FILE}" "${functions}")
