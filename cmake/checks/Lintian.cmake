cmake_minimum_required(VERSION 3.25)
# Runs lintian on the Debian package the package check made; any error
# fails, and so does any hardening tag, whatever its severity: the program is
# built with the distribution's hardening flags (warnings are shown).
# Arguments: DEB_DIR, HARDENED (whether the build took those flags; the
# hardening tags count only then).
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is not installed: install the Debian package lintian (scripts/setup.sh does)")
endif()
file(GLOB packages ${DEB_DIR}/tabwright_*.deb)
if(NOT packages)
  message(FATAL_ERROR "No package in ${DEB_DIR}: the package check makes it")
endif()
# lintian (perl) runs as root too, as CI does, but says so on every run.
execute_process(COMMAND ${LINTIAN} --fail-on error --display-info ${packages}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REGEX REPLACE "[^\n]*running with root privileges[^\n]*\n?" "" errors "${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian finds errors in ${packages}:\n${output}${errors}")
endif()
string(REGEX MATCHALL "[^\n]*: hardening-[^\n]*" unhardened "${output}")
if(HARDENED AND unhardened)
  list(JOIN unhardened "\n" unhardened)
  message(FATAL_ERROR "lintian finds the program built without hardening flags:\n${unhardened}")
endif()
message(STATUS "lintian: no errors\n${output}${errors}")
