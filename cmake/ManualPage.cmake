cmake_minimum_required(VERSION 3.25)
# Writes the manual page from its template and the program's own `--help`,
# so that the two say the same, and compresses it as Debian wants
# (gzip -9n: no name, no time stamp).
# Arguments: PROGRAM, TEMPLATE, OUTPUT (the .gz), PROJECT_VERSION, DATE.
execute_process(COMMAND ${PROGRAM} --help
  OUTPUT_VARIABLE help ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT help MATCHES "^Usage: ")
  message(FATAL_ERROR "${PROGRAM} --help failed (${result}):\n${help}${errors}")
endif()

# Text for roff: backslashes escaped, the dashes of options as minus signs
# (a hyphen inside a word stays one), no line opening with a control
# character.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|[ (])--" "\\1\\\\-\\\\-" text "${text}")
  string(REGEX REPLACE "(^|[ (])-" "\\1\\\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Qt's help: the usage line, the description, then sections ("Options:",
# "Arguments:") of entries, "  names  text", whose text may go on in
# indented lines. Walked line by line without CMake lists, which would take
# the brackets of "[options]" for nesting.
set(synopsis)
set(description)
set(options)
set(section)
set(rest "${help}")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" at)
  if(at EQUAL -1)
    set(line "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${at} line)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endif()
  if(line MATCHES "^Usage: ([^ ]+) (.*)$")
    roff_text("${CMAKE_MATCH_2}" arguments)
    set(synopsis ".B ${CMAKE_MATCH_1}\n${arguments}")
  elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" section)
    string(APPEND options ".SH ${section}\n")
  elseif(line STREQUAL "")
  elseif(NOT section)
    roff_text("${line}" text)
    string(APPEND description "${text}\n")
  elseif(line MATCHES "^  ([^ ].*[^ ])  +([^ ].*)$")
    roff_text("${CMAKE_MATCH_1}" names)
    roff_text("${CMAKE_MATCH_2}" text)
    string(APPEND options ".TP\n.B \"${names}\"\n${text}\n")
  elseif(line MATCHES "^ +([^ ].*)$")
    roff_text("${CMAKE_MATCH_1}" text)
    string(APPEND options "${text}\n")
  else()
    message(FATAL_ERROR "A line of ${PROGRAM} --help that the manual page cannot take: '${line}'")
  endif()
endwhile()
if(NOT synopsis OR NOT description OR NOT options)
  message(FATAL_ERROR "${PROGRAM} --help has no usage, description or options:\n${help}")
endif()

set(TABWRIGHT_MANUAL_SYNOPSIS "${synopsis}")
string(STRIP "${description}" TABWRIGHT_MANUAL_DESCRIPTION)
string(STRIP "${options}" TABWRIGHT_MANUAL_OPTIONS)
set(TABWRIGHT_MANUAL_DATE "${DATE}")
get_filename_component(page ${OUTPUT} NAME_WLE)
get_filename_component(folder ${OUTPUT} DIRECTORY)
configure_file(${TEMPLATE} ${folder}/${page} @ONLY)
execute_process(COMMAND gzip -9nc ${folder}/${page} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${folder}/${page}")
endif()
