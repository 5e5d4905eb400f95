# qtest_discover_tests(<target> TEST_PREFIX <prefix> [DISCOVERY_TIMEOUT <seconds>]
#                      [PROPERTIES <name> <value>...])
#
# One CTest test per test function of a Qt Test executable, named <prefix><function>; each runs
# the executable with that function alone, in a process of its own. The functions are asked of
# the executable itself (-functions) each time it is linked, so none can be left out by hand.
set(_qtest_functions_script ${CMAKE_CURRENT_LIST_DIR}/QtTestFunctions.cmake)

function(qtest_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;DISCOVERY_TIMEOUT" "PROPERTIES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "qtest_discover_tests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_DISCOVERY_TIMEOUT)
        set(arg_DISCOVERY_TIMEOUT 30)
    endif()

    set(functions_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_functions.txt")
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS "${functions_file}"
        COMMAND "${CMAKE_COMMAND}"
                -D "EXECUTABLE=$<TARGET_FILE:${target}>"
                -D "FUNCTIONS_FILE=${functions_file}"
                -D "TIMEOUT=${arg_DISCOVERY_TIMEOUT}"
                -P "${_qtest_functions_script}"
        COMMENT "Listing the test functions of ${target}"
        VERBATIM)

    # Read by ctest, so that the tests follow the list of the last build.
    set(properties "")
    foreach(word IN LISTS arg_PROPERTIES)
        string(APPEND properties " [==[${word}]==]")
    endforeach()
    set(set_properties "")
    if(properties)
        set(set_properties "set_tests_properties(\"\${name}\" PROPERTIES${properties})")
    endif()
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
    file(GENERATE OUTPUT "${tests_file}" CONTENT
"if(EXISTS [==[${functions_file}]==])
  file(STRINGS [==[${functions_file}]==] functions)
  foreach(function IN LISTS functions)
    set(name [==[${arg_TEST_PREFIX}]==])
    string(APPEND name \"\${function}\")
    add_test(\"\${name}\" [==[$<TARGET_FILE:${target}>]==] \"\${function}\")
    ${set_properties}
  endforeach()
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${tests_file}")
endfunction()
