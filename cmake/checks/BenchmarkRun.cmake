cmake_minimum_required(VERSION 3.25)
# Runs one benchmark once, on the small input its arguments name, as a user
# of its own (ScratchUser.cmake) with a temporary folder of its own, and
# checks that it ran, not how fast:
# - it exits with status 0 (a benchmark whose measuring process failed says
#   so with another status);
# - it prints figures, and most lines that hold a time (s, ms), a rate
#   (MB/s) or a ratio (x) hold one that is not zero: a measurement that
#   silently did nothing prints zeros (a step that takes no time, an undo
#   that swaps a list, may print one, even on a large input);
# - no figure is "nan" or "inf".
# Arguments: PROGRAM, ARGUMENTS (separated by "|"; @SCRATCH@ stands for the
# folder), SCRATCH.
include(${CMAKE_CURRENT_LIST_DIR}/ScratchUser.cmake)
file(MAKE_DIRECTORY ${SCRATCH}/tmp)
string(REPLACE "@SCRATCH@" "${SCRATCH}" arguments "${ARGUMENTS}")
string(REPLACE "|" ";" arguments "${arguments}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
          ${user_environment} TMPDIR=${SCRATCH}/tmp ${PROGRAM} ${arguments}
  WORKING_DIRECTORY ${SCRATCH}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${arguments}: exit '${status}'\n${out}\n${err}")
endif()

set(problems)
set(measured_lines 0)
set(zero_lines)
string(REPLACE ";" "," text "${out}")
string(REPLACE "\n" ";" lines "${text}")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "[0-9]+(\\.[0-9]+)? ?(ms|s|MB/s|x)([^A-Za-z0-9/]|$)" measured "${line}")
  if(NOT measured)
    continue()
  endif()
  math(EXPR measured_lines "${measured_lines} + 1")
  string(REGEX MATCH "[1-9]" nonzero "${measured}")
  if(NOT nonzero)
    list(APPEND zero_lines "${line}")
  endif()
endforeach()
list(LENGTH zero_lines zeros)
math(EXPR zeros_times_two "${zeros} * 2")
if(zeros_times_two GREATER measured_lines OR (measured_lines GREATER 0 AND zeros EQUAL measured_lines))
  list(JOIN zero_lines "\n  " shown)
  list(APPEND problems "${zeros} of ${measured_lines} lines of figures hold only zeros:\n  ${shown}")
endif()
string(TOLOWER "${out}" lower)
if(lower MATCHES "(^|[^a-z])(nan|inf)([^a-z]|$)")
  list(APPEND problems "a figure that is not a number")
endif()
if(measured_lines EQUAL 0)
  list(APPEND problems "no figures")
endif()
if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "${PROGRAM} ${arguments}:\n${report}\n--- output:\n${out}\n--- errors:\n${err}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
