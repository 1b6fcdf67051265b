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
if(NOT EXISTS ${expected_err})  # no file: nothing on standard error
  set(expected_err ${WORKDIR}/${stem}.no-err)
  file(WRITE ${expected_err} "")
endif()
set(expected_status 0)
if(EXISTS ${dir}/${stem}.status)
  file(STRINGS ${dir}/${stem}.status expected_status LIMIT_COUNT 1)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../check_run.cmake)
check_run("golden case ${stem} failed" "${status}" "${expected_status}"
          ${actual_out} ${EXPECTED} ${actual_err} ${expected_err})
