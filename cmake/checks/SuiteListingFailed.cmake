cmake_minimum_required(VERSION 3.25)
# The test that stands for the suites of a test program that is not built or
# cannot list them: it says why and fails. Argument: PROGRAM.
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "${PROGRAM} is not built: none of its suites ran")
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 300)
message(FATAL_ERROR "${PROGRAM} could not list its suites (status ${status}): none of them ran\n${output}")
