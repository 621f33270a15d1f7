cmake_minimum_required(VERSION 3.25)
# Checks what an install put under PREFIX: the program, every icon size, the
# metadata's newest release, and headers a programmer can use: none that is
# internal, and each including the others by their path under the one root,
# none a header left out.
# Arguments: PREFIX, APP_ID, VERSION, BINDIR, DATADIR, INCLUDEDIR,
# INTERNAL_HEADERS (a list of file names).
set(problems)

if(NOT EXISTS ${PREFIX}/${BINDIR}/tabwright)
  list(APPEND problems "no program ${BINDIR}/tabwright")
endif()

set(icons ${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND icons ${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(icon IN LISTS icons)
  if(NOT EXISTS ${PREFIX}/${icon})
    list(APPEND problems "no icon ${icon}")
  endif()
endforeach()

set(metainfo ${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
if(EXISTS ${metainfo})
  file(READ ${metainfo} text)
  string(REGEX MATCH "<release version=\"([^\"]*)\"" newest "${text}")
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    list(APPEND problems "the metadata's newest release is '${CMAKE_MATCH_1}', the project's version ${VERSION}")
  endif()
else()
  list(APPEND problems "no metadata ${metainfo}")
endif()

# Headers include each other by their path under the one root
# ("tabwright/<folder>/<name>.h"), so that no header of a program can stand
# in for one of them, and only headers that are installed.
set(include_root ${PREFIX}/${INCLUDEDIR}/tabwright)
file(GLOB_RECURSE headers RELATIVE ${include_root} ${include_root}/*.h)
if(NOT headers)
  list(APPEND problems "no headers under ${include_root}")
endif()
foreach(header IN LISTS headers)
  get_filename_component(name ${header} NAME)
  if(name IN_LIST INTERNAL_HEADERS)
    list(APPEND problems "internal header installed: ${header}")
  endif()
endforeach()
foreach(header IN LISTS headers)
  file(STRINGS ${include_root}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(NOT included MATCHES "^tabwright/(.+)$")
      list(APPEND problems "${header} includes \"${included}\", not by its path under tabwright/")
    elseif(NOT CMAKE_MATCH_1 IN_LIST headers)
      list(APPEND problems "${header} includes \"${included}\", which is not installed")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The install tree under ${PREFIX} is not right:\n  ${report}")
endif()
list(LENGTH headers header_count)
message(STATUS "Program, ${header_count} headers, icons and metadata are in place")
