cmake_minimum_required(VERSION 3.25)
# Builds the Debian package from the build's CPack configuration and checks
# it: the application, its desktop entry, metadata, icons, manual page,
# copyright and changelog under /usr, no development files, dependencies
# found from the linked shared libraries, a changelog whose newest entry is
# the package's version, and a program built with the distribution's
# compiler flags (it calls the stack protector's handler).
# lintian's override of its fortify tag says that every source of the
# program was compiled with -D_FORTIFY_SOURCE and optimisation: where the
# package holds it, the build's compile commands must show both, and a Debug
# install of the same build must leave it out.
# Arguments: BUILD_DIR, SOURCE_DIR, OUT_DIR, APP_ID, CONFIG, HARDENED
# (whether the build took those flags; the stack protector is looked for
# only then).
file(REMOVE_RECURSE ${OUT_DIR})
execute_process(
  COMMAND cpack -G DEB -C ${CONFIG} --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages ${OUT_DIR}/tabwright_*.deb)
if(NOT result EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack -G DEB made no package:\n${output}")
endif()
list(GET packages 0 package)

execute_process(COMMAND dpkg-deb --field ${package} Depends OUTPUT_VARIABLE depends RESULT_VARIABLE result)
execute_process(COMMAND dpkg-deb --field ${package} Version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-deb --contents ${package} OUTPUT_VARIABLE contents)
set(problems)
foreach(library libqt6widgets6 libqt6network6 libicu libsqlite3)
  if(NOT depends MATCHES "${library}")
    list(APPEND problems "no dependency on ${library} (Depends: ${depends})")
  endif()
endforeach()
foreach(file ./usr/bin/tabwright
             ./usr/share/applications/${APP_ID}.desktop
             ./usr/share/metainfo/${APP_ID}.metainfo.xml
             ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
             ./usr/share/icons/hicolor/48x48/apps/${APP_ID}.png
             ./usr/share/man/man1/tabwright.1.gz
             ./usr/share/doc/tabwright/copyright
             ./usr/share/doc/tabwright/changelog.gz)
  string(FIND "${contents}" " ${file}\n" at)
  if(at EQUAL -1)
    list(APPEND problems "${file} is not in the package")
  endif()
endforeach()
if(contents MATCHES "/include/|\\.a\n|/cmake/")
  list(APPEND problems "development files are in the package")
endif()

set(override ./usr/share/lintian/overrides/tabwright)
string(FIND "${contents}" " ${override}\n" override_at)
if(NOT override_at EQUAL -1)
  # The program's own sources, as compiled (generated sources aside).
  file(STRINGS ${BUILD_DIR}/compile_commands.json commands REGEX "\"command\": .* -c ${SOURCE_DIR}/src/[^ ]+\",?$")
  set(unfortified)
  foreach(command IN LISTS commands)
    if(NOT command MATCHES " -D_FORTIFY_SOURCE=[1-9] " OR NOT command MATCHES " -O([1-9]|s|z|fast) ")
      string(REGEX REPLACE ".* -c ${SOURCE_DIR}/([^ ]+)\",?$" "\\1" source "${command}")
      list(APPEND unfortified ${source})
    endif()
  endforeach()
  if(NOT commands)
    list(APPEND problems "${override} is in the package, but ${BUILD_DIR}/compile_commands.json shows no compile of the program")
  elseif(unfortified)
    list(LENGTH unfortified count)
    list(GET unfortified 0 first)
    list(APPEND problems "${override} is in the package, but ${count} of the program's sources (${first} ...) are compiled without -D_FORTIFY_SOURCE or optimisation")
  endif()
endif()
set(debug_stage ${OUT_DIR}/debug-install)
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component Runtime --config Debug --prefix ${debug_stage}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE output)
file(GLOB_RECURSE debug_overrides ${debug_stage}/*/lintian/overrides/*)
if(NOT result EQUAL 0)
  list(APPEND problems "a Debug install of the build failed: ${output}")
elseif(debug_overrides)
  list(APPEND problems "a Debug install of the build holds the lintian override: ${debug_overrides}")
endif()
file(REMOVE_RECURSE ${debug_stage})

execute_process(
  COMMAND dpkg-deb --fsys-tarfile ${package}
  COMMAND tar -xOf - ./usr/share/doc/tabwright/changelog.gz
  COMMAND gzip -dc
  OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^tabwright \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL version)
  list(APPEND problems "the changelog's newest entry is '${CMAKE_MATCH_1}', the package's version '${version}'")
endif()
execute_process(
  COMMAND dpkg-deb --fsys-tarfile ${package}
  COMMAND tar -xOf - ./usr/bin/tabwright
  OUTPUT_FILE ${OUT_DIR}/tabwright.program)
execute_process(COMMAND nm -D --undefined-only ${OUT_DIR}/tabwright.program OUTPUT_VARIABLE imported)
if(HARDENED AND NOT imported MATCHES "__stack_chk_fail")
  list(APPEND problems "the program is built without the distribution's compiler flags (no stack protector)")
endif()
if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "${package}:\n  ${report}\n${contents}")
endif()
message(STATUS "${package}: Depends: ${depends}")
