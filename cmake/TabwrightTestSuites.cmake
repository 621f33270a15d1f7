# Every GoogleTest suite of a test program is a CTest test of its own, run
# in a process of its own, so that the suites spread over the cores and each
# has its own time limit. The suites are asked of the program each time CTest
# reads the tests (the program lists them without starting a window system),
# so a suite added since the last configure is run too. A program that is not
# built, or that fails to list its suites, is a failing test of its own,
# never a silent gap.
set(TABWRIGHT_SUITE_TIMEOUT 900 CACHE STRING "Seconds one GoogleTest suite may take in CTest")
set(TABWRIGHT_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/checks/SuiteTests.cmake)

function(tabwright_add_suite_tests target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "\
set(program \"$<TARGET_FILE:${target}>\")
set(name \"${target}\")
set(timeout \"${TABWRIGHT_SUITE_TIMEOUT}\")
set(cmake_command \"${CMAKE_COMMAND}\")
set(failure_script \"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/checks/SuiteListingFailed.cmake\")
include(\"${TABWRIGHT_SUITE_TESTS_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
