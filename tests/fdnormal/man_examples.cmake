# Every session in the EXAMPLES section of docs/fdnormal.1 run as shown: a
# line "$ command" (continued by a final \e), then what a terminal shows,
# standard error and output as they come, up to the next "$ " or .EE.
#
#   cmake -DPAGE=docs/fdnormal.1 -DBIN=<dir of fdnormal> -DSOURCE_DIR=<root>
#         -P man_examples.cmake
file(READ ${PAGE} page)
string(FIND "${page}" "\n.SH EXAMPLES\n" start)
string(SUBSTRING "${page}" ${start} -1 section)
string(FIND "${section}" "\n.SH " end)  # the first is EXAMPLES itself
string(SUBSTRING "${section}" 1 -1 section)
string(FIND "${section}" "\n.SH " end)
string(SUBSTRING "${section}" 0 ${end} section)
# A ';' would split CMake's list of lines: it travels as a token instead.
string(REPLACE ";" "<semicolon>" section "${section}")

# roff as the terminal shows it.
function(plain text out)
  string(REPLACE "\\fB" "" text "${text}")
  string(REPLACE "\\fP" "" text "${text}")
  string(REPLACE "\\-" "-" text "${text}")
  string(REPLACE "\\&" "" text "${text}")
  string(REPLACE "\\e" "\\" text "${text}")
  string(REPLACE "<semicolon>" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(check_session command expected)
  if(command STREQUAL "")
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${BIN}:$ENV{PATH}"
                          sh -c "${command}"
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE shown ERROR_VARIABLE shown TIMEOUT 30)
  if(NOT shown STREQUAL expected)
    message(SEND_ERROR "fdnormal(1) example '$ ${command}' shows:\n"
                       "${expected}\nbut it writes:\n${shown}")
  endif()
endfunction()

string(REPLACE "\n" ";" lines "${section}")
set(inside FALSE)
set(command "")
set(expected "")
set(continued FALSE)
set(sessions 0)
foreach(line IN LISTS lines)
  if(line STREQUAL ".EX")
    set(inside TRUE)
  elseif(line STREQUAL ".EE")
    check_session("${command}" "${expected}")
    set(inside FALSE)
    set(command "")
    set(expected "")
  elseif(inside AND continued)
    plain("${line}" text)
    string(APPEND command " ${text}")
    string(REGEX MATCH "\\\\$" continued "${command}")
    string(REGEX REPLACE "\\\\$" "" command "${command}")
  elseif(inside AND line MATCHES "^\\$ ")
    check_session("${command}" "${expected}")
    math(EXPR sessions "${sessions} + 1")
    string(SUBSTRING "${line}" 2 -1 text)
    plain("${text}" command)
    string(REGEX MATCH "\\\\$" continued "${command}")
    string(REGEX REPLACE "\\\\$" "" command "${command}")
    set(expected "")
  elseif(inside)
    plain("${line}" text)
    string(APPEND expected "${text}\n")
  endif()
endforeach()
if(sessions LESS 5)
  message(SEND_ERROR "only ${sessions} sessions found in ${PAGE}")
endif()
