# The headers nearly every source of a layer includes, directly or through
# the project's own headers, precompiled once per layer: those of the
# non-graphical layers, and those of the layers that draw and show windows.
set(TABWRIGHT_PRECOMPILE_CORE
  <QByteArray> <QHash> <QList> <QObject> <QString> <QStringList> <QVariant>
  <algorithm> <functional> <memory> <optional> <vector>)
set(TABWRIGHT_PRECOMPILE_WIDGETS ${TABWRIGHT_PRECOMPILE_CORE}
  <QApplication> <QImage> <QPainter> <QPointer> <QWidget> <cmath>)

# The project's headers are included by their path under one root,
# "tabwright/<folder under src>/<name>.h", so that no header of a program
# built against the installed libraries can stand in for one of ours. In the
# build that root is a folder holding a link named tabwright to src/;
# installed, the headers stand under include/tabwright/ and include/ is the
# one folder handed to programs.
set(TABWRIGHT_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${TABWRIGHT_INCLUDE_ROOT})
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src ${TABWRIGHT_INCLUDE_ROOT}/tabwright SYMBOLIC)

# Every layer of src/ is one static library made of all the sources below its
# folder, so adding a file never needs a CMake edit. A layer without sources
# yet is an interface library, so that the layers above can already link it.
# PRECOMPILE names the standard and Qt headers most of its sources include.
function(tabwright_add_layer target dir)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE;PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(has_cpp FALSE)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  set(include_dirs $<BUILD_INTERFACE:${TABWRIGHT_INCLUDE_ROOT}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_dirs})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    target_compile_options(${target} PRIVATE -Wall -Wextra ${TABWRIGHT_HARDENING_COMPILE_OPTIONS})
    if(ARG_PRECOMPILE)
      target_precompile_headers(${target} PRIVATE ${ARG_PRECOMPILE})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_dirs})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# One test executable per layer of tests/, made of all its sources. Each of
# its GoogleTest suites is a CTest test of its own (TabwrightTestSuites.cmake),
# so a new TEST() needs no CMake edit.
function(tabwright_add_test_suite target dir)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} tabwright_test_support)
  # Every function named in the dynamic symbols: the stacks the watchdog of
  # a hanging test prints name our functions too.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  # Every file sees how failures print Qt's text: a template gtest makes in
  # one file is the one the program keeps for all.
  target_compile_options(${target} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${TABWRIGHT_PRECOMPILE_WIDGETS})
  tabwright_add_suite_tests(${target})
endfunction()
