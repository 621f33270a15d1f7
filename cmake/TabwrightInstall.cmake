# What `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX
# and DESTDIR are honoured), in two components, each a Debian package of its
# own:
# - Runtime (package tabwright): the application with its desktop entry,
#   icons and metadata.
# - Development (package tabwright-dev): the component libraries, their
#   public headers and the package configuration for
#   find_package(Tabwright CONFIG COMPONENTS ...).
# The resources stay compiled in: nothing installed is needed to run.
include(CMakePackageConfigHelpers)

# Installing and packaging take what the build made; they do not first walk
# every target of the build again (with its code generators, minutes).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TABWRIGHT_APP_ID org.tabwright.Tabwright)
set(TABWRIGHT_CONTACT "The Tabwright developers <developers@tabwright.example>")

# A stripped install (`cmake --install --strip`, and so the packages) strips
# as Debian's own packaging does: CMake strips the program of its symbols,
# and this takes the compiler's version notes out of it and out of the
# static libraries, and their debugging information out of the libraries
# (CMake leaves static libraries as they are).
function(tabwright_strip_when_installed file component)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" ${ARGN} --remove-section=.comment --enable-deterministic-archives
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT ${component})
endfunction()

install(TARGETS tabwright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
tabwright_strip_when_installed(${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tabwright> Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/data/${TABWRIGHT_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/data/${TABWRIGHT_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT Runtime)

# The documents a distribution wants beside the program: the copyright in
# Debian's machine-readable form (the licence short name is the metadata's,
# the text is LICENSE's), the changelog and the manual page, both
# compressed as Debian wants (gzip -9n: no name, no time stamp).
set(docs_dir ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${docs_dir})
file(READ ${PROJECT_SOURCE_DIR}/data/${TABWRIGHT_APP_ID}.metainfo.xml metainfo)
string(REGEX MATCH "<project_license>([^<]+)</project_license>" found "${metainfo}")
set(TABWRIGHT_LICENSE_NAME ${CMAKE_MATCH_1})
string(REGEX MATCH "<release version=\"[^\"]*\" date=\"([^\"]+)\"" found "${metainfo}")
set(release_date ${CMAKE_MATCH_1})
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(TABWRIGHT_LICENSE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright.in ${docs_dir}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/data/debian/changelog ${PROJECT_SOURCE_DIR}/data/${TABWRIGHT_APP_ID}.metainfo.xml
  ${PROJECT_SOURCE_DIR}/LICENSE)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/debian/changelog
  OUTPUT_FILE ${docs_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
add_custom_command(OUTPUT ${docs_dir}/tabwright.1.gz
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tabwright> -DTEMPLATE=${PROJECT_SOURCE_DIR}/data/tabwright.1.in
          -DOUTPUT=${docs_dir}/tabwright.1.gz -DPROJECT_VERSION=${PROJECT_VERSION} -DDATE=${release_date}
          -P ${CMAKE_CURRENT_LIST_DIR}/ManualPage.cmake
  DEPENDS tabwright ${PROJECT_SOURCE_DIR}/data/tabwright.1.in ${CMAKE_CURRENT_LIST_DIR}/ManualPage.cmake
  COMMENT "Writing the manual page from tabwright --help" VERBATIM)
add_custom_target(tabwright_manual_page ALL DEPENDS ${docs_dir}/tabwright.1.gz)
# Each package has its documents folder, named after it.
install(FILES ${docs_dir}/copyright ${docs_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tabwright COMPONENT Runtime)
install(FILES ${docs_dir}/copyright ${docs_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tabwright-dev COMPONENT Development)
install(FILES ${docs_dir}/tabwright.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
# lintian's fortify tag is overridden only where the override's reason holds:
# the program took the distribution's -D_FORTIFY_SOURCE, in a build type that
# optimises (without optimisation the flag does nothing, and the tag would
# be true).
if(TABWRIGHT_FORTIFIED)
  install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tabwright
    CONFIGURATIONS ${TABWRIGHT_OPTIMISED_CONFIGS} COMPONENT Runtime)
endif()

# The libraries a programmer gets: target, folder under src/, imported name.
set(TABWRIGHT_LIBRARIES
  tw_platform platform Platform
  tw_foundation FoundationExtensions FoundationExtensions
  tw_appkitext AppKitExtensions AppKitExtensions
  tw_brtappkit BRTAppKit BRTAppKit)
# Headers only their own library's sources include: left out of the install.
set(TABWRIGHT_INTERNAL_HEADERS
  DefaultsFileCheck.h PosixFile.h WriteNote.h InterruptedWriteCheck.h NotedFileSearch.h
  BRTAlertSheetCompletionHandlerRunner.h StreamingTextDecoder.h Utf8Sequence.h
  BezierPathWalk.h EditingSupport.h PathTrimCursor.h TextOnPathSupport.h
  BRTBuiltInThemes.h BRTCoverFlowContentIndex.h BRTCoverFlowPictures.h BRTFormPoster.h BRTReportAlert.h
  BRTSplitViewToolbarLook.h BRTTextViewInspectorAttributes.h BRTTextViewInspectorOpening.h ThemedDrawing.h)

set(exported_targets ${TABWRIGHT_RESOURCE_TARGETS})
set(internal_patterns)
foreach(header IN LISTS TABWRIGHT_INTERNAL_HEADERS)
  list(APPEND internal_patterns PATTERN ${header} EXCLUDE)
endforeach()
set(TABWRIGHT_COMPONENTS)
set(rows ${TABWRIGHT_LIBRARIES})
while(rows)
  list(POP_FRONT rows target folder component)
  set(component_of_${target} ${component})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${component})
  add_library(Tabwright::${component} ALIAS ${target})
  list(APPEND exported_targets ${target})
  list(APPEND TABWRIGHT_COMPONENTS ${component})
  # Under the one root the headers include each other by.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tabwright/${folder}
    COMPONENT Development
    FILES_MATCHING PATTERN "*.h" ${internal_patterns})
endwhile()

# What each component stands on, as its library links it: the layer below
# and the outside targets the package configuration knows how to find, and
# the Debian packages that give a program those targets to build with.
string(REGEX MATCH "^[0-9]+" icu_major "${ICU_VERSION}")
math(EXPR icu_next_major "${icu_major} + 1")
set(TABWRIGHT_DEVELOPMENT_DEPENDS)
set(TABWRIGHT_COMPONENT_REQUIREMENTS)
set(rows ${TABWRIGHT_LIBRARIES})
while(rows)
  list(POP_FRONT rows target folder component)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  set(below)
  set(needs)
  foreach(link IN LISTS links)
    if(DEFINED component_of_${link})
      set(below ${component_of_${link}})
    elseif(link MATCHES "^Qt6::")
      list(APPEND needs ${link})
      list(APPEND TABWRIGHT_DEVELOPMENT_DEPENDS "qt6-base-dev (>= ${Qt6_VERSION})")
    elseif(link MATCHES "^ICU::")
      # ICU's symbols carry its major version.
      list(APPEND needs ${link})
      list(APPEND TABWRIGHT_DEVELOPMENT_DEPENDS "libicu-dev (>= ${icu_major})" "libicu-dev (<< ${icu_next_major})")
    elseif(link STREQUAL "PkgConfig::CLIPPER")
      list(APPEND needs ${link})
      list(APPEND TABWRIGHT_DEVELOPMENT_DEPENDS libpolyclipping-dev pkg-config)
    elseif(link MATCHES "^\\$<" OR link IN_LIST TABWRIGHT_RESOURCE_TARGETS)
      # The compiled-in resources, which need Qt Core alone.
    elseif(link)
      message(FATAL_ERROR "${target} links ${link}, which cmake/TabwrightConfig.cmake.in cannot find for a program")
    endif()
  endforeach()
  string(APPEND TABWRIGHT_COMPONENT_REQUIREMENTS
    "set(_tabwright_below_${component} ${below})\nset(_tabwright_needs_${component} ${needs})\n")
endwhile()

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tabwright)
install(TARGETS ${exported_targets} EXPORT TabwrightTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/tabwright COMPONENT Development)
foreach(target IN LISTS exported_targets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    tabwright_strip_when_installed(${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}> Development --strip-debug)
  endif()
endforeach()
install(EXPORT TabwrightTargets NAMESPACE Tabwright:: DESTINATION ${config_dir} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TabwrightConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TabwrightConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TabwrightConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TabwrightConfig.cmake ${PROJECT_BINARY_DIR}/TabwrightConfigVersion.cmake
  DESTINATION ${config_dir} COMPONENT Development)

# `cpack -G DEB`: one package per component. The program's dependencies are
# read from the shared libraries it links (dpkg-shlibdeps); the development
# package's are those its libraries link, as collected above. Each
# description's first line is its package's synopsis.
list(REMOVE_DUPLICATES TABWRIGHT_DEVELOPMENT_DEPENDS)
list(JOIN TABWRIGHT_DEVELOPMENT_DEPENDS ", " development_depends)
set(CPACK_PACKAGE_NAME tabwright)
set(CPACK_PACKAGE_VENDOR "The Tabwright developers")
set(CPACK_PACKAGE_CONTACT ${TABWRIGHT_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME tabwright)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The long descriptions in lines Debian's tools show unwrapped (under 80).
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Editor for CSV, TSV and other separated-values files as tables
Tabwright opens comma-, tab- and otherwise separated text files as
tables, lets you edit them cell by cell and saves them as separated text
again. It proposes a file's separator, line ending and text encoding; a
save quotes the fields that need it, or every field when asked, whatever
quoting the file had. It sorts, filters, finds and replaces, finds
duplicate rows, colours cells by rules and undoes every change.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME tabwright-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${development_depends}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Component libraries of the Tabwright editor (development files)
The libraries Tabwright is built from, for programs of their own: a
reader and writer of separated-values text, a grid that shows a million
rows, a split view, a source list and other interface components on Qt.
.
This package holds their headers, static libraries and CMake package
files: find_package(Tabwright CONFIG REQUIRED COMPONENTS BRTAppKit) and
link Tabwright::BRTAppKit.")
include(CPack)
