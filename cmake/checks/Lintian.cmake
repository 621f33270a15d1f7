cmake_minimum_required(VERSION 3.25)
# Runs lintian on the Debian packages the package check made, the program's
# and the development package, and wants it silent on both: no tag of any
# level, pedantic ones too (overridden tags and their comments are not
# counted). Only a build that did not take the distribution's hardening
# flags may draw hardening tags.
# Arguments: DEB_DIR, HARDENED (whether the build took those flags).
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is not installed: install the Debian package lintian (scripts/setup.sh does)")
endif()
file(GLOB packages ${DEB_DIR}/tabwright_*.deb ${DEB_DIR}/tabwright-dev_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "Not both packages in ${DEB_DIR}: the package check makes them")
endif()
# lintian (perl) runs as root too, as CI does, but says so on every run.
execute_process(COMMAND ${LINTIAN} --display-info --pedantic --show-overrides --fail-on none ${packages}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REGEX REPLACE "[^\n]*running with root privileges[^\n]*\n?" "" errors "${errors}")
string(REGEX MATCHALL "[^\n]+" tags "${output}")
list(FILTER tags EXCLUDE REGEX "^[ON]: ")
if(NOT HARDENED)
  list(FILTER tags EXCLUDE REGEX "^[A-Z]: [^ ]+: hardening-")
endif()
if(NOT result EQUAL 0 OR tags OR NOT errors STREQUAL "")
  message(FATAL_ERROR "lintian is not silent on ${packages}:\n${output}${errors}")
endif()
message(STATUS "lintian is silent on both packages\n${output}")
