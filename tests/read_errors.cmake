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
  file(MAKE_DIRECTORY ${WORKDIR})
  get_filename_component(stem ${EXPECTED} NAME)
  execute_process(COMMAND sh -c "exec \"$0\" ${redirect}" ${PROGRAM}
                  OUTPUT_FILE ${WORKDIR}/${stem}.out
                  ERROR_FILE ${WORKDIR}/${stem}.err
                  RESULT_VARIABLE status TIMEOUT 30)
  include(${CMAKE_CURRENT_LIST_DIR}/check_run.cmake)
  check_run("read error case ${stem} failed" "${status}" 2
            ${WORKDIR}/${stem}.out ${EXPECTED}.out
            ${WORKDIR}/${stem}.err ${EXPECTED}.err)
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
                     -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/read_errors
                     -P ${CMAKE_CURRENT_LIST_FILE})
  endforeach()
endforeach()
