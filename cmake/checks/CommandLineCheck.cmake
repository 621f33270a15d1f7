cmake_minimum_required(VERSION 3.25)
# Runs the installed program as a user would from a terminal, with a home,
# settings and runtime folder of its own (SCRATCH):
# - --help and --version print to standard output and exit 0 with no
#   display at all (a window system it tried to reach would fail it) and
#   leave the home untouched;
# - an unknown option (also beside --help or --version), a value given to
#   an option that takes none and an option without the value it needs are
#   each an error on standard error with exit status 2, with no display too;
# - after "--" a file named "--help" is a file: the program starts and runs
#   (it is stopped after a few seconds) instead of printing the help.
# Arguments: PROGRAM, VERSION, SCRATCH.
include(${CMAKE_CURRENT_LIST_DIR}/ScratchUser.cmake)
file(MAKE_DIRECTORY ${SCRATCH}/work)
set(problems)

# Runs the program; sets status, out and err in the caller.
macro(run_program platform timeout)
  set(display_environment --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=${platform})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${display_environment} ${user_environment} ${PROGRAM} ${ARGN}
    WORKING_DIRECTORY ${SCRATCH}/work TIMEOUT ${timeout}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endmacro()

macro(problem what)
  list(APPEND problems "${what}: exit '${status}', standard output '${out}', standard error '${err}'")
endmacro()

foreach(option --help -h)
  run_program(xcb 30 ${option})
  string(FIND "${out}" "Usage: tabwright [options] [files...]\n" usage_at)
  if(NOT status EQUAL 0 OR NOT usage_at EQUAL 0 OR NOT err STREQUAL "")
    problem("${option} prints the help alone")
  endif()
  if(NOT out MATCHES "\n  -h, --help  " OR NOT out MATCHES "\n  -v, --version  " OR NOT out MATCHES "\n  files  ")
    problem("${option} names every option and argument")
  endif()
endforeach()
run_program(xcb 30 --version)
if(NOT status EQUAL 0 OR NOT out STREQUAL "Tabwright ${VERSION}\n" OR NOT err STREQUAL "")
  problem("--version prints the version alone")
endif()
file(GLOB_RECURSE touched LIST_DIRECTORIES true ${SCRATCH}/home/* ${SCRATCH}/runtime/*)
if(touched)
  list(APPEND problems "--help or --version left files behind: ${touched}")
endif()

# With no display at all too: the option is judged before the windowing
# system is reached.
foreach(platform offscreen xcb)
  foreach(arguments "--bogus;a.csv" "--bogus;--help" "--version;--bogus")
    run_program(${platform} 30 ${arguments})
    if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^tabwright: Unknown option 'bogus'")
      problem("an unknown option is an error with exit status 2, also beside --help or --version (${platform}: ${arguments})")
    endif()
  endforeach()
  run_program(${platform} 30 --version=1)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^tabwright: Unexpected value after '--version'")
    problem("a value given to --version is an error with exit status 2 (${platform})")
  endif()
  run_program(${platform} 30 -platform)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^tabwright: Missing value after '-platform'")
    problem("-platform without a value is an error with exit status 2 (${platform})")
  endif()
endforeach()

file(WRITE ${SCRATCH}/work/--help "name,value\nAda,1\n")
run_program(offscreen 4 -- --help)
if(NOT status MATCHES "timeout" OR out MATCHES "Usage" OR err MATCHES "Unknown option")
  problem("after --, --help is a file the program opens and keeps open")
endif()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The command line of ${PROGRAM} is not right:\n  ${report}")
endif()
message(STATUS "--help, --version, faulty options and a file named --help behave")
