# Checks of the install, run by CTest like every test: the build is
# installed once into a staging folder (DESTDIR), then its desktop entry,
# metadata, icons and headers are checked and small outside projects are
# built against it; the Debian packages are made and checked, and an
# outside program is built against the development package. Nothing is
# rebuilt: what is installed is what was built.
set(stage ${PROJECT_BINARY_DIR}/install-check/root)
set(staged_prefix ${stage}${CMAKE_INSTALL_PREFIX})
if(NOT IS_ABSOLUTE ${CMAKE_INSTALL_PREFIX})
  message(FATAL_ERROR "The install checks need an absolute CMAKE_INSTALL_PREFIX")
endif()

add_test(NAME install_into_stage
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSTAGE=${stage} -DCONFIG=$<CONFIG>
          -P ${CMAKE_CURRENT_LIST_DIR}/checks/InstallIntoStage.cmake)
set_tests_properties(install_into_stage PROPERTIES FIXTURES_SETUP TabwrightInstallTree COST 2000)

# A tool the setup script installs; without it the check fails and says so.
function(tabwright_add_tool_test name program package)
  find_program(TABWRIGHT_TOOL_${program} ${program})
  if(TABWRIGHT_TOOL_${program})
    add_test(NAME ${name} COMMAND ${TABWRIGHT_TOOL_${program}} ${ARGN})
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DMISSING=${program} -DPACKAGE=${package}
             -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/checks/MissingTool.cmake)
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED TabwrightInstallTree)
endfunction()

tabwright_add_tool_test(install_desktop_entry_valid desktop-file-validate desktop-file-utils
  ${staged_prefix}/${CMAKE_INSTALL_DATADIR}/applications/${TABWRIGHT_APP_ID}.desktop)
tabwright_add_tool_test(install_metainfo_valid appstreamcli appstream
  validate --no-net ${staged_prefix}/${CMAKE_INSTALL_DATADIR}/metainfo/${TABWRIGHT_APP_ID}.metainfo.xml)

add_test(NAME install_tree_contents
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${staged_prefix} -DAPP_ID=${TABWRIGHT_APP_ID} -DVERSION=${PROJECT_VERSION}
          -DBINDIR=${CMAKE_INSTALL_BINDIR} -DDATADIR=${CMAKE_INSTALL_DATADIR} -DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
          "-DINTERNAL_HEADERS=${TABWRIGHT_INTERNAL_HEADERS}"
          -P ${CMAKE_CURRENT_LIST_DIR}/checks/InstallTreeCheck.cmake)
set_tests_properties(install_tree_contents PROPERTIES FIXTURES_REQUIRED TabwrightInstallTree)

# The outside project is configured with this build's compiler and flags
# (sanitizer builds need theirs at link time too).
set(outside_compiler_options
  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}")
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND outside_compiler_options "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()
set(staged_package_dir ${staged_prefix}/${CMAKE_INSTALL_LIBDIR}/cmake/Tabwright)

# Every installed header compiles alone: one source per header, one target,
# only compiled, without optimisation. The headers are shared among a few
# checks, so that they spread over the cores beside the other tests; being
# the longest tests, they are started first.
set(TABWRIGHT_HEADER_CHECKS 4 CACHE STRING "Checks that share the installed headers' compiles")
math(EXPR last_header_check "${TABWRIGHT_HEADER_CHECKS} - 1")
foreach(part RANGE ${last_header_check})
  add_test(NAME install_headers_compile_alone_${part}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/tests/consumer/headers
            -DBINARY=${PROJECT_BINARY_DIR}/install-check/headers-${part} "-DGENERATOR=${CMAKE_GENERATOR}"
            "-DOPTIONS=-DTabwright_DIR=${staged_package_dir};-DHEADER_ROOT=${staged_prefix}/${CMAKE_INSTALL_INCLUDEDIR}/tabwright;-DPART=${part};-DPARTS=${TABWRIGHT_HEADER_CHECKS};${outside_compiler_options}"
            -DSHARE=${TABWRIGHT_HEADER_CHECKS} -P ${CMAKE_CURRENT_LIST_DIR}/checks/BuildOutsideProject.cmake)
  set_tests_properties(install_headers_compile_alone_${part} PROPERTIES
    FIXTURES_REQUIRED TabwrightInstallTree COST 1000)
endforeach()

# A program of the non-graphical layers builds where neither Clipper nor
# SQLite can be found, and asking for a drawing layer there names Clipper.
add_test(NAME install_foundation_component_alone
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/tests/consumer/foundation
          -DBINARY=${PROJECT_BINARY_DIR}/install-check/foundation "-DGENERATOR=${CMAKE_GENERATOR}"
          "-DOPTIONS=-DTabwright_DIR=${staged_package_dir};-DPKG_CONFIG_EXECUTABLE=${PROJECT_SOURCE_DIR}/tests/consumer/foundation/pkg-config-without-clipper;-DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON;-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE};${outside_compiler_options}"
          -DRUN=tabwright_foundation_consumer
          -P ${CMAKE_CURRENT_LIST_DIR}/checks/BuildOutsideProject.cmake)
set_tests_properties(install_foundation_component_alone PROPERTIES FIXTURES_REQUIRED TabwrightInstallTree)

# The installed program's command line, run as from a terminal.
add_test(NAME install_program_command_line
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${staged_prefix}/${CMAKE_INSTALL_BINDIR}/tabwright -DVERSION=${PROJECT_VERSION}
          -DSCRATCH=${PROJECT_BINARY_DIR}/install-check/command-line
          -P ${CMAKE_CURRENT_LIST_DIR}/checks/CommandLineCheck.cmake)
set_tests_properties(install_program_command_line PROPERTIES FIXTURES_REQUIRED TabwrightInstallTree)

# The Debian packages, made from what the build made (some seconds), and
# lintian's verdict on them. Their hardening is looked for only where the
# build took the distribution's flags.
if(TABWRIGHT_HARDENING_COMPILE_OPTIONS)
  set(hardened ON)
else()
  set(hardened OFF)
endif()
add_test(NAME package_deb
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUT_DIR=${PROJECT_BINARY_DIR}/install-check/deb -DAPP_ID=${TABWRIGHT_APP_ID} -DCONFIG=$<CONFIG>
          -DHARDENED=${hardened} -P ${CMAKE_CURRENT_LIST_DIR}/checks/DebPackage.cmake)
set_tests_properties(package_deb PROPERTIES FIXTURES_SETUP TabwrightDeb)

# The outside project, built against the development package unpacked into
# a fresh prefix, runs.
set(consumer_options
  -DTabwright_DIR=${PROJECT_BINARY_DIR}/install-check/deb/dev-root/usr/${CMAKE_INSTALL_LIBDIR}/cmake/Tabwright
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} ${outside_compiler_options})
add_test(NAME package_dev_consumer_builds_and_runs
  COMMAND ${CMAKE_CTEST_COMMAND}
          --build-and-test ${PROJECT_SOURCE_DIR}/tests/consumer ${PROJECT_BINARY_DIR}/install-check/consumer
          --build-generator ${CMAKE_GENERATOR}
          --build-options ${consumer_options}
          --test-command tabwright_consumer)
set_tests_properties(package_dev_consumer_builds_and_runs PROPERTIES
  FIXTURES_REQUIRED TabwrightDeb
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
add_test(NAME package_deb_lintian
  COMMAND ${CMAKE_COMMAND} -DDEB_DIR=${PROJECT_BINARY_DIR}/install-check/deb -DHARDENED=${hardened}
          -P ${CMAKE_CURRENT_LIST_DIR}/checks/Lintian.cmake)
set_tests_properties(package_deb_lintian PROPERTIES FIXTURES_REQUIRED TabwrightDeb)
