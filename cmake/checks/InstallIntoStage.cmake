cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh staging folder through DESTDIR, as a
# package build does. Arguments: BUILD_DIR, STAGE, CONFIG.
file(REMOVE_RECURSE ${STAGE})
set(config_option)
if(CONFIG)
  set(config_option --config ${CONFIG})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} ${config_option}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Installing into ${STAGE} failed:\n${output}")
endif()
