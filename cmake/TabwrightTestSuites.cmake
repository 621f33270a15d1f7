# Every GoogleTest suite of a test program is a CTest test of its own, run
# in a process of its own, so that the suites spread over the cores and each
# has its own time limit. The suites are asked of the program each time CTest
# reads the tests (the program lists them without starting a window system),
# so a suite added since the last configure is run too. A program that is not
# built, or that fails to list its suites, is a failing test of its own,
# never a silent gap.
set(TABWRIGHT_SUITE_TIMEOUT 900 CACHE STRING "Seconds one GoogleTest suite may take in CTest")
set(TABWRIGHT_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/checks/SuiteTests.cmake)
set(TABWRIGHT_SUITE_LISTING_FAILED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/checks/SuiteListingFailed.cmake)

function(tabwright_add_suite_tests target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "\
set(program \"$<TARGET_FILE:${target}>\")
set(name \"${target}\")
set(timeout \"${TABWRIGHT_SUITE_TIMEOUT}\")
set(cmake_command \"${CMAKE_COMMAND}\")
set(failure_script \"${TABWRIGHT_SUITE_LISTING_FAILED_SCRIPT}\")
include(\"${TABWRIGHT_SUITE_TESTS_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The registration itself, with stand-in programs: a listing's suites become
# tests, and a program that cannot list them is a failing test.
add_test(NAME ctest_registers_every_suite
  COMMAND ${CMAKE_COMMAND} -DSCRATCH=${PROJECT_BINARY_DIR}/suite-tests-check
          -DSUITE_TESTS=${TABWRIGHT_SUITE_TESTS_SCRIPT}
          -DFAILURE_SCRIPT=${TABWRIGHT_SUITE_LISTING_FAILED_SCRIPT}
          -P ${CMAKE_CURRENT_LIST_DIR}/checks/SuiteTestsCheck.cmake)
