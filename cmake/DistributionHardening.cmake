# The hardening flags the distribution builds its packages with, as
# dpkg-buildflags gives them with every hardening feature on: fortified libc
# calls, the stack protector and format checks for the compiler, a read-only
# relocation table bound at start (relro, bindnow) for the linker. They go to
# the code of the packaged program: every layer (PRIVATE, so nothing built
# against the installed libraries inherits them) and the program itself. The
# build type keeps its own optimisation and debugging flags; a Debug build,
# which does not optimise, leaves out the fortified calls, which need
# optimisation. Nothing happens where dpkg-buildflags is missing, or in
# sanitizer builds, whose instrumentation fortified calls would bypass.
option(TABWRIGHT_DISTRIBUTION_HARDENING "Build the program with the distribution's hardening flags (dpkg-buildflags)" ON)

set(TABWRIGHT_HARDENING_COMPILE_OPTIONS "")
set(TABWRIGHT_HARDENING_LINK_OPTIONS "")
set(TABWRIGHT_OPTIMISED_CONFIGS Release RelWithDebInfo MinSizeRel)
set(TABWRIGHT_FORTIFIED OFF)
find_program(TABWRIGHT_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(TABWRIGHT_DPKG_BUILDFLAGS)
if(TABWRIGHT_DISTRIBUTION_HARDENING AND TABWRIGHT_DPKG_BUILDFLAGS AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  function(_tabwright_buildflags kind out)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${TABWRIGHT_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed; configure with -DTABWRIGHT_DISTRIBUTION_HARDENING=OFF to build without the distribution's flags")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation, debugging and path mapping are the build's own choice.
    list(FILTER flags EXCLUDE REGEX "^-(O|g|ffile-prefix-map=|fdebug-prefix-map=)")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()
  _tabwright_buildflags(CPPFLAGS cppflags)
  _tabwright_buildflags(CXXFLAGS cxxflags)
  _tabwright_buildflags(LDFLAGS ldflags)
  foreach(flag IN LISTS cppflags cxxflags)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      list(JOIN TABWRIGHT_OPTIMISED_CONFIGS "," optimised)
      set(flag "$<$<CONFIG:${optimised}>:${flag}>")
      set(TABWRIGHT_FORTIFIED ON)
    endif()
    list(APPEND TABWRIGHT_HARDENING_COMPILE_OPTIONS "${flag}")
  endforeach()
  set(TABWRIGHT_HARDENING_LINK_OPTIONS ${ldflags})
  set(shown ${cppflags} ${cxxflags} ${ldflags})
  list(JOIN shown " " shown)
  message(STATUS "Hardening flags from dpkg-buildflags: ${shown}")
endif()
