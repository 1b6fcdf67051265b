# Standard input that cannot be read is a failure, not a short input: each
# program runs with a directory and with a write-only descriptor as standard
# input and is compared byte for byte with
# tests/read_errors/<case>.<prog>.out and .err; the status must be 2.
#
# Run as a script (cmake -DPROGRAM=... -DCASE=... -P read_errors.cmake) it
# runs one case through /bin/sh, which makes the redirections.
if(CMAKE_SCRIPT_MODE_FILE)
  if(CASE STREQUAL "directory")
    set(redirect "< /")
  else()  # an open descriptor that refuses reads
    set(redirect "0>/dev/null")
  endif()
  execute_process(COMMAND sh -c "exec \"$0\" ${redirect}" ${PROGRAM}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status TIMEOUT 30)
  file(READ ${EXPECTED}.out expected_out)
  file(READ ${EXPECTED}.err expected_err)
  if(NOT out STREQUAL expected_out)
    message(SEND_ERROR "standard output differs; got:\n${out}")
  endif()
  if(NOT err STREQUAL expected_err)
    message(SEND_ERROR "standard error differs; got:\n${err}")
  endif()
  if(NOT status EQUAL 2)
    message(SEND_ERROR "exit status ${status}, expected 2")
  endif()
  return()
endif()

foreach(prog keyfind fdfamily fdnormal)
  if(NOT TARGET ${prog})
    continue()
  endif()
  foreach(case directory write_only)
    add_test(NAME read_error.${prog}.${case}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${prog}>
                     -DCASE=${case}
                     -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/read_errors/${case}.${prog}
                     -P ${CMAKE_CURRENT_LIST_FILE})
  endforeach()
endforeach()
