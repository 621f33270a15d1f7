# Read by CTest with the tests of one test program: asks the program for its
# suites and adds one test per suite. Set by the includer: program, name,
# timeout, cmake_command, failure_script.
if(NOT EXISTS "${program}")
  add_test("${name}.not_built" "${cmake_command}" "-DPROGRAM=${program}" -P "${failure_script}")
  return()
endif()
execute_process(COMMAND "${program}" --gtest_list_tests
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors TIMEOUT 300)
# Suite lines stand flush left and end in a full stop (a typed or
# parameterised suite adds a comment); test lines are indented.
string(REGEX MATCHALL "\n[^ \n#][^ \n]*\\." suite_lines "\n${listing}")
if(NOT status EQUAL 0 OR NOT suite_lines)
  add_test("${name}.listing_suites" "${cmake_command}" "-DPROGRAM=${program}" -P "${failure_script}")
  return()
endif()
foreach(line IN LISTS suite_lines)
  string(REGEX REPLACE "^\n(.*)\\.$" "\\1" suite "${line}")
  add_test("${name}.${suite}" "${program}" "--gtest_filter=${suite}.*" --gtest_color=no)
  set_tests_properties("${name}.${suite}" PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT "${timeout}"
    LABELS "${name}")
endforeach()
