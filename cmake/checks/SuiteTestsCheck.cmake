cmake_minimum_required(VERSION 3.25)
# Checks how CTest learns the suites of a test program (SuiteTests.cmake)
# with stand-in programs: every suite of a listing becomes a test, typed and
# parameterised ones too; a program that fails to list its suites, or is not
# built, is one failing test. Arguments: SCRATCH, SUITE_TESTS, FAILURE_SCRIPT.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(problems)

# A stand-in program that prints `listing` and exits with `status`.
function(stand_in name listing status)
  file(WRITE ${SCRATCH}/${name}.sh "#!/bin/sh\nprintf '${listing}'\nexit ${status}\n")
  file(CHMOD ${SCRATCH}/${name}.sh PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# The tests CTest sees for `program` and whether they pass: sets `listed`
# and `failed` in the caller.
function(tests_of program)
  set(folder ${SCRATCH}/run-${program})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/CTestTestfile.cmake "
set(program \"${SCRATCH}/${program}.sh\")
set(name \"${program}\")
set(timeout 60)
set(cmake_command \"${CMAKE_COMMAND}\")
set(failure_script \"${FAILURE_SCRIPT}\")
include(\"${SUITE_TESTS}\")
")
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${folder} OUTPUT_VARIABLE out)
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${out}")
  list(TRANSFORM lines REPLACE "Test +#[0-9]+: " "")
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} WORKING_DIRECTORY ${folder} RESULT_VARIABLE status
    OUTPUT_QUIET ERROR_QUIET)
  set(listed "${lines}" PARENT_SCOPE)
  set(failed ${status} PARENT_SCOPE)
endfunction()

stand_in(listing "Alpha.\\n  One\\n  Two\\nThemes/Gallery.  # TypeParam = \\n  draws/0  # GetParam() = (\"a;b\")\\nLast.\\n  X\\n" 0)
tests_of(listing)
if(NOT listed STREQUAL "listing.Alpha;listing.Themes/Gallery;listing.Last")
  list(APPEND problems "a listing gave the tests '${listed}'")
endif()

stand_in(crashing "Alpha.\\n  One\\n" 134)
tests_of(crashing)
if(NOT listed STREQUAL "crashing.listing_suites" OR failed EQUAL 0)
  list(APPEND problems "a program that crashed while listing gave '${listed}', failing: ${failed}")
endif()

stand_in(silent "" 0)
tests_of(silent)
if(NOT listed STREQUAL "silent.listing_suites" OR failed EQUAL 0)
  list(APPEND problems "a program that listed nothing gave '${listed}', failing: ${failed}")
endif()

tests_of(missing)
if(NOT listed STREQUAL "missing.not_built" OR failed EQUAL 0)
  list(APPEND problems "a program that is not built gave '${listed}', failing: ${failed}")
endif()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The suites of a test program are not registered right:\n  ${report}")
endif()
message(STATUS "Suites listed, and a program that cannot list them fails")
