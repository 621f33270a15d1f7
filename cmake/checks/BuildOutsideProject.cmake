cmake_minimum_required(VERSION 3.25)
# Configures and builds a small outside project against the staged install,
# on every core (or as many jobs as CMAKE_BUILD_PARALLEL_LEVEL says), then
# runs its program if one is named. Arguments: SOURCE, BINARY, OPTIONS (a
# list of -D options), RUN (optional: a program the build made, run in
# BINARY), SHARE (optional: the number of such builds that run side by side,
# sharing those jobs).
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} ${OPTIONS}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Configuring ${SOURCE} failed:\n${output}")
endif()
if("$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" MATCHES "^[1-9][0-9]*$")
  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
else()
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
if(SHARE GREATER 1)
  math(EXPR jobs "(${jobs} + ${SHARE} - 1) / ${SHARE}")
endif()
string(TIMESTAMP started "%s")
# Going on past a failure, so that every one is reported.
set(keep_going)
if(GENERATOR MATCHES "Makefiles")
  set(keep_going -- -k)
elseif(GENERATOR MATCHES "Ninja")
  set(keep_going -- -k 0)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel ${jobs} ${keep_going}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(TIMESTAMP ended "%s")
math(EXPR seconds "${ended} - ${started}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building ${SOURCE} failed:\n${output}")
endif()
message(STATUS "Built ${SOURCE} in ${seconds} s on ${jobs} jobs")
if(RUN)
  execute_process(COMMAND ${BINARY}/${RUN} WORKING_DIRECTORY ${BINARY}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${RUN} failed (${result}):\n${output}")
  endif()
  message(STATUS "${output}")
endif()
