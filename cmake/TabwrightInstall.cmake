# What `cmake --install` puts where (GNUInstallDirs, so CMAKE_INSTALL_PREFIX
# and DESTDIR are honoured), in two components:
# - Runtime: the application with its desktop entry, icons and metadata;
#   the Debian package holds this alone.
# - Development: the component libraries, their public headers and the
#   package configuration for find_package(Tabwright CONFIG COMPONENTS ...).
# The resources stay compiled in: nothing installed is needed to run.
include(CMakePackageConfigHelpers)

# Installing and packaging take what the build made; they do not first walk
# every target of the build again (with its code generators, minutes).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TABWRIGHT_APP_ID org.tabwright.Tabwright)

install(TARGETS tabwright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/data/${TABWRIGHT_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/data/${TABWRIGHT_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT Runtime)

# The libraries a programmer gets: target, folder under src/, imported name.
set(TABWRIGHT_LIBRARIES
  tw_platform platform Platform
  tw_foundation FoundationExtensions FoundationExtensions
  tw_appkitext AppKitExtensions AppKitExtensions
  tw_brtappkit BRTAppKit BRTAppKit)
# Headers only their own library's sources include: left out of the install.
set(TABWRIGHT_INTERNAL_HEADERS
  DefaultsFileCheck.h PosixFile.h
  BRTAlertSheetCompletionHandlerRunner.h StreamingTextDecoder.h Utf8Sequence.h
  BezierPathWalk.h EditingSupport.h FlipWindow.h PathTrimCursor.h TextOnPathSupport.h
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
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${component})
  add_library(Tabwright::${component} ALIAS ${target})
  list(APPEND exported_targets ${target})
  list(APPEND TABWRIGHT_COMPONENTS ${component})
  # Every folder comes along, even one without public headers, so that each
  # include folder the installed target names exists.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tabwright/${folder}
    COMPONENT Development
    FILES_MATCHING PATTERN "*.h" ${internal_patterns})
endwhile()

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tabwright)
install(TARGETS ${exported_targets} EXPORT TabwrightTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/tabwright COMPONENT Development)
install(EXPORT TabwrightTargets NAMESPACE Tabwright:: DESTINATION ${config_dir} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TabwrightConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TabwrightConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TabwrightConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TabwrightConfig.cmake ${PROJECT_BINARY_DIR}/TabwrightConfigVersion.cmake
  DESTINATION ${config_dir} COMPONENT Development)

# `cpack -G DEB`: the application alone, its dependencies read from the
# shared libraries it links (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME tabwright)
set(CPACK_PACKAGE_VENDOR "The Tabwright developers")
set(CPACK_PACKAGE_CONTACT "The Tabwright developers <developers@tabwright.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for CSV, TSV and other separated-values files as tables")
set(CPACK_PACKAGE_DESCRIPTION "Tabwright opens comma-, tab- and otherwise separated text files as tables, \
lets you edit them cell by cell and saves them back in the same form.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the Runtime component of this build goes in.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Runtime;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
