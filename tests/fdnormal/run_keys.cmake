# Runs `fdnormal --keys` with INPUT on standard input and compares it byte for
# byte with keyfind's expected run KEYFIND (<case>.keyfind.out, with .err and
# .status beside it): standard output must be the keys part of keyfind's
# output (the lines after its "Candidate Keys" heading, one key a line), or
# empty when keyfind stops early; standard error must be keyfind's with the
# program's name changed; the exit status must be keyfind's.
get_filename_component(stem ${KEYFIND} NAME_WLE)  # <case>.keyfind
get_filename_component(dir ${KEYFIND} DIRECTORY)
file(MAKE_DIRECTORY ${WORKDIR})
set(actual_out ${WORKDIR}/${stem}.fdnormal-keys.out)
set(actual_err ${WORKDIR}/${stem}.fdnormal-keys.err)
set(expected_out ${WORKDIR}/${stem}.fdnormal-keys.expected.out)
set(expected_err ${WORKDIR}/${stem}.fdnormal-keys.expected.err)

set(expected_status 0)
if(EXISTS ${dir}/${stem}.status)
  file(STRINGS ${dir}/${stem}.status expected_status LIMIT_COUNT 1)
endif()
file(READ ${KEYFIND} keyfind_out)
set(heading "\nCandidate Keys\n")
string(FIND "${keyfind_out}" "${heading}" at REVERSE)
if(expected_status EQUAL 0)
  if(at EQUAL -1)
    message(FATAL_ERROR "${KEYFIND} has no key heading")
  endif()
  string(LENGTH "${heading}" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${keyfind_out}" ${at} -1 keys)
  # keyfind ends its list with a blank line; fdnormal ends each key's line.
  string(REGEX REPLACE "\n\n$" "\n" keys "${keys}")
  file(WRITE ${expected_out} "${keys}")
else()
  file(WRITE ${expected_out} "")
endif()
set(errors "")
if(EXISTS ${dir}/${stem}.err)
  file(READ ${dir}/${stem}.err errors)
  string(REPLACE "keyfind: " "fdnormal: " errors "${errors}")
endif()
file(WRITE ${expected_err} "${errors}")

execute_process(COMMAND ${PROGRAM} --keys
                INPUT_FILE ${INPUT}
                OUTPUT_FILE ${actual_out}
                ERROR_FILE ${actual_err}
                RESULT_VARIABLE status
                TIMEOUT 120)

include(${CMAKE_CURRENT_LIST_DIR}/../check_run.cmake)
check_run("fdnormal --keys disagrees with keyfind on ${INPUT}" "${status}"
          "${expected_status}" ${actual_out} ${expected_out} ${actual_err}
          ${expected_err})
