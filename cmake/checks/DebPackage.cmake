cmake_minimum_required(VERSION 3.25)
# Builds the two Debian packages from the build's CPack configuration and
# checks them:
# - tabwright: the application, its desktop entry, metadata, icons, manual
#   page, copyright and changelog under /usr, no development files,
#   dependencies found from the linked shared libraries, a changelog whose
#   newest entry is the package's version, and a program built with the
#   distribution's compiler flags (it calls the stack protector's handler);
# - tabwright-dev: the headers, static libraries and CMake package files of
#   the component libraries with its own copyright, no program, and
#   dependencies on the development packages of what those libraries link;
#   the libraries and CMake files in Debian's multiarch folder
#   (/usr/lib/<triplet>, as dpkg-architecture names it), none beside it.
# lintian's override of its fortify tag says that every source of the
# program was compiled with -D_FORTIFY_SOURCE and optimisation: where the
# package holds it, the build's compile commands must show both, and a Debug
# install of the same build must leave it out.
# The development package is then unpacked into a fresh prefix,
# OUT_DIR/dev-root, for a program to be built against it.
# Arguments: BUILD_DIR, SOURCE_DIR, OUT_DIR, APP_ID, CONFIG, HARDENED
# (whether the build took those flags; the stack protector is looked for
# only then).
file(REMOVE_RECURSE ${OUT_DIR})
execute_process(
  COMMAND cpack -G DEB -C ${CONFIG} --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB program_package ${OUT_DIR}/tabwright_*.deb)
file(GLOB development_package ${OUT_DIR}/tabwright-dev_*.deb)
if(NOT result EQUAL 0 OR NOT program_package OR NOT development_package)
  message(FATAL_ERROR "cpack -G DEB did not make both packages:\n${output}")
endif()
set(problems)

# Reads a field of a package into the variable named `out`.
function(package_field package field out)
  execute_process(COMMAND dpkg-deb --field ${package} ${field} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Adds a problem for each of the files (paths as dpkg-deb lists them) that
# the package's listing `contents` lacks.
function(expect_files package contents)
  get_filename_component(name ${package} NAME)
  foreach(file IN LISTS ARGN)
    string(FIND "${contents}" " ${file}\n" at)
    if(at EQUAL -1)
      list(APPEND problems "${name}: ${file} is not in the package")
    endif()
  endforeach()
  set(problems ${problems} PARENT_SCOPE)
endfunction()

# The program's package.
package_field(${program_package} Depends depends)
package_field(${program_package} Version version)
execute_process(COMMAND dpkg-deb --contents ${program_package} OUTPUT_VARIABLE contents)
foreach(library libqt6widgets6 libqt6network6 libicu libsqlite3)
  if(NOT depends MATCHES "${library}")
    list(APPEND problems "tabwright: no dependency on ${library} (Depends: ${depends})")
  endif()
endforeach()
expect_files(${program_package} "${contents}"
  ./usr/bin/tabwright
  ./usr/share/applications/${APP_ID}.desktop
  ./usr/share/metainfo/${APP_ID}.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
  ./usr/share/icons/hicolor/48x48/apps/${APP_ID}.png
  ./usr/share/man/man1/tabwright.1.gz
  ./usr/share/doc/tabwright/copyright
  ./usr/share/doc/tabwright/changelog.gz)
if(contents MATCHES "/include/|\\.a\n|/cmake/")
  list(APPEND problems "tabwright: development files are in the package")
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
    list(APPEND problems "tabwright: ${override} is in the package, but ${BUILD_DIR}/compile_commands.json shows no compile of the program")
  elseif(unfortified)
    list(LENGTH unfortified count)
    list(GET unfortified 0 first)
    list(APPEND problems "tabwright: ${override} is in the package, but ${count} of the program's sources (${first} ...) are compiled without -D_FORTIFY_SOURCE or optimisation")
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
  COMMAND dpkg-deb --fsys-tarfile ${program_package}
  COMMAND tar -xOf - ./usr/share/doc/tabwright/changelog.gz
  COMMAND gzip -dc
  OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^tabwright \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL version)
  list(APPEND problems "tabwright: the changelog's newest entry is '${CMAKE_MATCH_1}', the package's version '${version}'")
endif()
execute_process(
  COMMAND dpkg-deb --fsys-tarfile ${program_package}
  COMMAND tar -xOf - ./usr/bin/tabwright
  OUTPUT_FILE ${OUT_DIR}/tabwright.program)
execute_process(COMMAND nm -D --undefined-only ${OUT_DIR}/tabwright.program OUTPUT_VARIABLE imported)
if(HARDENED AND NOT imported MATCHES "__stack_chk_fail")
  list(APPEND problems "tabwright: the program is built without the distribution's compiler flags (no stack protector)")
endif()
set(program_contents "${contents}")

# The development package.
package_field(${development_package} Depends development_depends)
package_field(${development_package} Version development_version)
execute_process(COMMAND dpkg-deb --contents ${development_package} OUTPUT_VARIABLE contents)
if(NOT development_version STREQUAL version)
  list(APPEND problems "tabwright-dev: version '${development_version}', the program's '${version}'")
endif()
foreach(package qt6-base-dev libicu-dev libpolyclipping-dev pkg-config)
  if(NOT development_depends MATCHES "(^|, )${package}( |,|$)")
    list(APPEND problems "tabwright-dev: no dependency on ${package} (Depends: ${development_depends})")
  endif()
endforeach()
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH
  OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(libraries)
foreach(library platform foundation appkitext brtappkit)
  list(APPEND libraries ./usr/lib/${multiarch}/libtw_${library}.a)
endforeach()
expect_files(${development_package} "${contents}"
  ${libraries}
  ./usr/lib/${multiarch}/cmake/Tabwright/TabwrightConfig.cmake
  ./usr/lib/${multiarch}/cmake/Tabwright/TabwrightTargets.cmake
  ./usr/include/tabwright/FoundationExtensions/CSV/BRTCSVParser.h
  ./usr/include/tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h
  ./usr/share/doc/tabwright-dev/copyright
  ./usr/share/doc/tabwright-dev/changelog.gz)
if(contents MATCHES "/bin/|/applications/|/icons/|/man/")
  list(APPEND problems "tabwright-dev: parts of the program are in the package")
endif()
# Every file under /usr/lib (folders end in "/").
string(REGEX MATCHALL "\\./usr/lib/[^\n]*[^/\n]\n" outside "${contents}")
list(FILTER outside EXCLUDE REGEX "^\\./usr/lib/${multiarch}/")
if(outside)
  string(REPLACE "\n" "" outside "${outside}")
  list(JOIN outside ", " outside)
  list(APPEND problems "tabwright-dev: files in /usr/lib outside ${multiarch}/: ${outside}")
endif()
file(MAKE_DIRECTORY ${OUT_DIR}/dev-root)
execute_process(COMMAND dpkg-deb --extract ${development_package} ${OUT_DIR}/dev-root RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  list(APPEND problems "tabwright-dev: dpkg-deb could not unpack it")
endif()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The Debian packages are not right:\n  ${report}\ntabwright:\n${program_contents}\ntabwright-dev:\n${contents}")
endif()
message(STATUS "${program_package}: Depends: ${depends}")
message(STATUS "${development_package}: Depends: ${development_depends}")
