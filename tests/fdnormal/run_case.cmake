# Runs PROGRAM in CASES (the working folder) with the arguments of
# <CASE>.args, one a line, and standard input from <CASE>.in, or from the
# path that <CASE>.stdin names, or else /dev/null. Compares standard output
# and standard error byte for byte with <CASE>.out and <CASE>.err (empty
# when absent) and the exit status with <CASE>.status (0 when absent).
set(base ${CASES}/${CASE})
file(MAKE_DIRECTORY ${WORKDIR})
set(args)
if(EXISTS ${base}.args)
  file(STRINGS ${base}.args args)
endif()
set(input /dev/null)
if(EXISTS ${base}.in)
  set(input ${base}.in)
elseif(EXISTS ${base}.stdin)
  file(STRINGS ${base}.stdin input LIMIT_COUNT 1)
endif()
set(actual_out ${WORKDIR}/${CASE}.out)
set(actual_err ${WORKDIR}/${CASE}.err)
execute_process(COMMAND ${PROGRAM} ${args}
                WORKING_DIRECTORY ${CASES}
                INPUT_FILE ${input}
                OUTPUT_FILE ${actual_out}
                ERROR_FILE ${actual_err}
                RESULT_VARIABLE status
                TIMEOUT 60)

include(${CMAKE_CURRENT_LIST_DIR}/../check_run.cmake)
foreach(stream out err)
  set(want_${stream} ${base}.${stream})
  if(NOT EXISTS ${want_${stream}})
    set(want_${stream} ${WORKDIR}/empty)
    file(WRITE ${want_${stream}} "")
  endif()
endforeach()
set(expected_status 0)
if(EXISTS ${base}.status)
  file(STRINGS ${base}.status expected_status LIMIT_COUNT 1)
endif()
get_filename_component(program_name ${PROGRAM} NAME)
check_run("${program_name} case ${CASE} failed" "${status}" "${expected_status}"
          ${actual_out} ${want_out} ${actual_err} ${want_err})
