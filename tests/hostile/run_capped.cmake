# Runs PROGRAM with the arguments of CASES/<CASE>.args (one a line) in DIR,
# where hostile_gen wrote the inputs, through RUNNER with a memory cap of
# its own, so that a regression fails here instead of taking the machine:
# without sanitizers an address-space limit of CAP_MB; under them, whose
# shadow memory needs terabytes of address space, AddressSanitizer's own
# hard_rss_limit_mb instead. Standard output and standard error are
# compared byte for byte with <CASE>.out (or its MD5 in <CASE>.out.md5)
# and <CASE>.err (empty when absent), the status with <CASE>.status (0 when
# absent).
set(base ${CASES}/${CASE})
file(MAKE_DIRECTORY ${DIR}/run)
set(actual ${DIR}/run/${CASE})
set(as_limit ${CAP_MB})
if(SANITIZED)
  set(as_limit 0)
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:hard_rss_limit_mb=${CAP_MB}")
endif()
execute_process(COMMAND ${RUNNER} ${actual}.report /dev/null ${actual}.out
                  ${actual}.err ${TIME_LIMIT} ${as_limit} ${PROGRAM} @${base}.args
                WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE runner_status)
if(NOT runner_status EQUAL 0)
  message(FATAL_ERROR "could not run ${PROGRAM} (runner status ${runner_status})")
endif()
file(STRINGS ${actual}.report report)
list(GET report 0 ending)
string(REGEX REPLACE "^status " "" status "${ending}")

# A large output is kept as the MD5 of its bytes (<CASE>.out.md5).
if(EXISTS ${base}.out.md5)
  file(MD5 ${actual}.out got)
  file(STRINGS ${base}.out.md5 want LIMIT_COUNT 1)
  if(NOT got STREQUAL want)
    message(SEND_ERROR "stdout's MD5 is ${got}, expected ${want}")
  endif()
  file(WRITE ${actual}.out "")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../check_run.cmake)
foreach(stream out err)
  set(want_${stream} ${base}.${stream})
  if(NOT EXISTS ${want_${stream}})
    set(want_${stream} ${DIR}/run/empty)
    file(WRITE ${want_${stream}} "")
  endif()
endforeach()
set(expected_status 0)
if(EXISTS ${base}.status)
  file(STRINGS ${base}.status expected_status LIMIT_COUNT 1)
endif()
check_run("${CASE} (${ending}) failed" "${status}" "${expected_status}"
          ${actual}.out ${want_out} ${actual}.err ${want_err})
