# check_run(<what> <status> <expected status> <actual out> <expected out>
#           <actual err> <expected err>): one run's standard output and
# standard error byte for byte and its exit status; on a difference shows
# what came and what was expected, then fails with <what>.
function(check_run what status expected_status out want_out err want_err)
  set(failed FALSE)
  foreach(stream out err)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                      ${${stream}} ${want_${stream}}
                    RESULT_VARIABLE differs)
    if(differs)
      file(READ ${${stream}} got)
      file(READ ${want_${stream}} want)
      message(SEND_ERROR "std${stream} differs from ${want_${stream}}; "
                         "got:\n${got}\nexpected:\n${want}")
      set(failed TRUE)
    endif()
  endforeach()
  if(NOT "${status}" STREQUAL "${expected_status}")
    message(SEND_ERROR "exit status ${status}, expected ${expected_status}")
    set(failed TRUE)
  endif()
  if(failed)
    message(FATAL_ERROR "${what}")
  endif()
endfunction()
