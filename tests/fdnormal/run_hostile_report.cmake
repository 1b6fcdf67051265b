# Runs fdnormal's whole report on the hostile input DIR/<CASE>.in and holds
# it against the expected --keys run beside it (<CASE>.fdnormal.out and
# .status, which hostile_gen wrote): the same exit status; on success the
# report with the same keys under its "Candidate keys" heading; otherwise
# nothing on standard output. Standard error holds only warnings (at most
# 100, then a count) and lines naming the program.
set(input ${DIR}/${CASE}.in)
set(run ${DIR}/run/${CASE}.fdnormal-report)
file(MAKE_DIRECTORY ${DIR}/run)
execute_process(COMMAND ${PROGRAM}
                INPUT_FILE ${input}
                OUTPUT_FILE ${run}.out
                ERROR_FILE ${run}.err
                RESULT_VARIABLE status
                TIMEOUT 600)
file(STRINGS ${DIR}/${CASE}.fdnormal.status expected_status LIMIT_COUNT 1)
set(failed FALSE)
if(NOT "${status}" STREQUAL "${expected_status}")
  message(SEND_ERROR "exit status ${status}, expected ${expected_status}")
  set(failed TRUE)
endif()

file(STRINGS ${run}.err lines ENCODING UTF-8)  # warnings quote UTF-8 words
list(LENGTH lines count)
set(warnings 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^<stdin>:[1-9][0-9]*:[1-9][0-9]*: warning: ")
    math(EXPR warnings "${warnings} + 1")
  elseif(NOT line MATCHES "^fdnormal: ")
    message(SEND_ERROR "a line on standard error that is neither a warning "
                       "nor the program's: ${line}")
    set(failed TRUE)
  endif()
endforeach()
if(warnings GREATER 100)
  message(SEND_ERROR "${warnings} warnings shown; at most 100 are")
  set(failed TRUE)
endif()

file(READ ${run}.out report)
if(expected_status EQUAL 0)
  file(READ ${DIR}/${CASE}.fdnormal.out keys)
  string(FIND "${report}" "\nCandidate keys (" at)
  if(NOT report MATCHES "^Relation\n" OR at EQUAL -1)
    message(SEND_ERROR "no report on standard output")
    set(failed TRUE)
  else()
    string(SUBSTRING "${report}" ${at} -1 rest)
    string(FIND "${rest}" ")\n" end)
    math(EXPR end "${end} + 2")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    string(LENGTH "${keys}" length)
    string(SUBSTRING "${rest}" 0 ${length} listed)
    if(NOT listed STREQUAL keys)
      message(SEND_ERROR "the report's keys differ from --keys:\n${listed}")
      set(failed TRUE)
    endif()
  endif()
elseif(NOT report STREQUAL "")
  message(SEND_ERROR "standard output is not empty")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "fdnormal's report on hostile input ${CASE} failed")
endif()
