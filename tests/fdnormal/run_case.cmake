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

set(failed FALSE)
foreach(stream out err)
  set(expected ${base}.${stream})
  if(NOT EXISTS ${expected})
    set(expected ${WORKDIR}/empty)
    file(WRITE ${expected} "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                    ${actual_${stream}} ${expected}
                  RESULT_VARIABLE differs)
  if(differs)
    file(READ ${actual_${stream}} got)
    message(SEND_ERROR "std${stream} differs from ${expected}; got:\n${got}")
    set(failed TRUE)
  endif()
endforeach()
set(expected_status 0)
if(EXISTS ${base}.status)
  file(STRINGS ${base}.status expected_status LIMIT_COUNT 1)
endif()
if(NOT "${status}" STREQUAL "${expected_status}")
  message(SEND_ERROR "exit status ${status}, expected ${expected_status}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "fdnormal case ${CASE} failed")
endif()
