# Run after each link of the ui test program: asks it for its registered test classes and writes
# one ctest entry per class into OUTPUT, which the test directory includes when ctest reads it.
# Inputs: TEST_EXECUTABLE, OUTPUT.
cmake_minimum_required(VERSION 3.25)
execute_process(
    COMMAND "${TEST_EXECUTABLE}" --list-classes
    OUTPUT_VARIABLE listed
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --list-classes failed (${result}): ${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z0-9_]+" test_classes "${listed}")
if(NOT test_classes)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --list-classes listed no test class")
endif()

# The classes that take close to a minute start first, beside the short tests, rather than last
# and alone (ctest orders by COST until it has timed a run of its own).
set(long_classes CFieldSitesTests)

set(content "")
foreach(test_class IN LISTS test_classes)
    set(cost 0)
    if(test_class IN_LIST long_classes)
        set(cost 200)
    endif()
    string(APPEND content
        "add_test([=[ui.${test_class}]=] [==[${TEST_EXECUTABLE}]==] ${test_class})\n"
        "set_tests_properties([=[ui.${test_class}]=] PROPERTIES LABELS ui "
        "ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300 COST ${cost})\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${content}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
