# Runs PROGRAM with INPUT on standard input and compares its standard output
# with EXPECTED byte for byte; standard error with the .err file beside it
# (empty when there is none) and the exit status with the .status file (0
# when there is none). Prints the actual output on a mismatch.
#
# The program's arguments, if any: the lines of ARGS_FILE (one argument a
# line), then OPTION (one more argument).
get_filename_component(stem ${EXPECTED} NAME_WLE)  # <case>.<prog>
get_filename_component(dir ${EXPECTED} DIRECTORY)
file(MAKE_DIRECTORY ${WORKDIR})
set(actual_out ${WORKDIR}/${stem}.out)
set(actual_err ${WORKDIR}/${stem}.err)

set(arguments)
if(ARGS_FILE AND EXISTS ${ARGS_FILE})
  file(STRINGS ${ARGS_FILE} arguments)
endif()
if(OPTION)
  list(APPEND arguments ${OPTION})
endif()
execute_process(COMMAND ${PROGRAM} ${arguments}
                INPUT_FILE ${INPUT}
                OUTPUT_FILE ${actual_out}
                ERROR_FILE ${actual_err}
                RESULT_VARIABLE status
                TIMEOUT 120)

set(expected_err ${dir}/${stem}.err)
set(expected_status 0)
if(EXISTS ${dir}/${stem}.status)
  file(STRINGS ${dir}/${stem}.status expected_status LIMIT_COUNT 1)
endif()

set(failed FALSE)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual_out} ${EXPECTED}
                RESULT_VARIABLE out_differs)
if(out_differs)
  file(READ ${actual_out} text)
  message(SEND_ERROR "standard output differs from ${EXPECTED}; got:\n${text}")
  set(failed TRUE)
endif()
if(EXISTS ${expected_err})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual_err} ${expected_err}
                  RESULT_VARIABLE err_differs)
else()
  file(SIZE ${actual_err} err_size)
  set(err_differs ${err_size})
endif()
if(err_differs)
  file(READ ${actual_err} text)
  message(SEND_ERROR "standard error differs; got:\n${text}")
  set(failed TRUE)
endif()
if(NOT "${status}" STREQUAL "${expected_status}")
  message(SEND_ERROR "exit status ${status}, expected ${expected_status}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "golden case ${stem} failed")
endif()
