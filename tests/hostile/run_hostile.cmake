# Runs PROGRAM on DIR/<INPUT_CASE>.in through RUNNER and checks the run
# against DIR/<CASE>.<PROG>.out, .err and .status, which hostile_gen wrote:
# standard output byte for byte (unless OUTPUT sends it to a device such as
# /dev/full), standard error byte for byte and the exit status. With
# MAX_RSS_FACTOR set, the most memory the run held must stay below that many
# bytes per input byte, plus 16 MiB. AS_LIMIT_MB caps its address space.
# PROGRAM_ARGS, a list, goes to the program's command line.
# The environment variable FDKEYS_TEST_WRAPPER, for example
# "valgrind -q --error-exitcode=99 --leak-check=full", runs the program under
# that command; memory is then not measured and capped runs are skipped.
if(NOT DEFINED INPUT_CASE)
  set(INPUT_CASE ${CASE})
endif()
if(NOT DEFINED AS_LIMIT_MB)
  set(AS_LIMIT_MB 0)
endif()
set(wrapper)
if(DEFINED MAX_RSS_FACTOR)
  set(measure_memory TRUE)
else()
  set(measure_memory FALSE)
endif()
if(DEFINED ENV{FDKEYS_TEST_WRAPPER} AND NOT "$ENV{FDKEYS_TEST_WRAPPER}" STREQUAL "")
  separate_arguments(wrapper UNIX_COMMAND "$ENV{FDKEYS_TEST_WRAPPER}")
  set(measure_memory FALSE)
  if(NOT AS_LIMIT_MB EQUAL 0)
    message(STATUS "${CASE}: skipped under ${wrapper}")
    return()
  endif()
endif()
set(input ${DIR}/${INPUT_CASE}.in)
set(expected ${DIR}/${CASE}.${PROG})
set(actual ${DIR}/run/${CASE}.${PROG})
file(MAKE_DIRECTORY ${DIR}/run)
if(DEFINED OUTPUT)
  set(out ${OUTPUT})
else()
  set(out ${actual}.out)
endif()

execute_process(COMMAND ${RUNNER} ${actual}.report ${input} ${out}
                  ${actual}.err 1200 ${AS_LIMIT_MB} ${wrapper} ${PROGRAM}
                  ${PROGRAM_ARGS}
                RESULT_VARIABLE runner_status)
if(NOT runner_status EQUAL 0)
  message(FATAL_ERROR "could not run ${PROGRAM} (runner status ${runner_status})")
endif()
file(STRINGS ${actual}.report report)
list(GET report 0 ending)
list(GET report 1 rss)
string(REGEX REPLACE "^maxrss_kb " "" rss_kb "${rss}")
file(STRINGS ${expected}.status expected_status LIMIT_COUNT 1)

# Shows a differing file by its size and start: the large ones fill screens.
function(check_same what actual_file expected_file)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                    ${actual_file} ${expected_file}
                  RESULT_VARIABLE differs)
  if(differs)
    file(SIZE ${actual_file} size)
    file(SIZE ${expected_file} expected_size)
    file(READ ${actual_file} start LIMIT 600)
    message(SEND_ERROR "${what} differs from ${expected_file} "
            "(${size} bytes, expected ${expected_size}); it begins:\n${start}")
    set(failed TRUE PARENT_SCOPE)
  endif()
endfunction()

set(failed FALSE)
if(NOT "${ending}" STREQUAL "status ${expected_status}")
  message(SEND_ERROR "the run ended with '${ending}', expected 'status ${expected_status}'")
  set(failed TRUE)
endif()
if(NOT DEFINED OUTPUT)
  check_same("standard output" ${actual}.out ${expected}.out)
endif()
check_same("standard error" ${actual}.err ${expected}.err)
if(measure_memory)
  file(SIZE ${input} input_size)
  math(EXPR limit_kb "(${input_size} * ${MAX_RSS_FACTOR}) / 1024 + 16384")
  if(rss_kb GREATER limit_kb)
    message(SEND_ERROR "held ${rss_kb} KiB for ${input_size} input bytes; "
            "the limit is ${limit_kb} KiB")
    set(failed TRUE)
  endif()
endif()
if(failed)
  message(FATAL_ERROR "${CASE} failed for ${PROG}")
endif()
message(STATUS "${CASE}: ${ending}, ${rss_kb} KiB at most")
