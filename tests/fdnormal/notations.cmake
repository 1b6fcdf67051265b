# Each notations/<example>.<variant>.txt is an example of examples/ in the
# letters or names notation: read by auto, its report must be the braces
# example's, text and JSON (bar "notation" and "names"), and standard error
# the lines of <example>.<variant>.err saying how it was read. A case whose
# names differ from the example's (emp_no as typed, customer kept as it is)
# has its own <example>.<variant>.out instead, and so has every case of the
# names notation, whose report is written in it with the names as typed.
# The report's dependencies, written in the notation read, must read back
# to the same report.
#
#   cmake -DPROGRAM=fdnormal -DCASE=notations/x.y.txt -DEXAMPLES=examples
#         -DWORKDIR=... -P notations.cmake
file(MAKE_DIRECTORY ${WORKDIR})
include(${CMAKE_CURRENT_LIST_DIR}/../check_run.cmake)
get_filename_component(name ${CASE} NAME)
string(REGEX REPLACE "\\..*$" "" example "${name}")
string(REGEX REPLACE "\\.txt$" "" stem "${CASE}")
set(want_out ${EXAMPLES}/expected/${example}.fdnormal.out)
set(own_out FALSE)
if(EXISTS ${stem}.out)
  set(want_out ${stem}.out)
  set(own_out TRUE)
endif()

execute_process(COMMAND ${PROGRAM} ${CASE}
                OUTPUT_FILE ${WORKDIR}/${name}.out
                ERROR_FILE ${WORKDIR}/${name}.err
                RESULT_VARIABLE status TIMEOUT 30)
check_run("${name} is not read as ${example}" "${status}" 0
          ${WORKDIR}/${name}.out ${want_out} ${WORKDIR}/${name}.err ${stem}.err)

# The JSON: the example's, with the reading's own members.
if(NOT own_out)
execute_process(COMMAND ${PROGRAM} --json ${CASE}
                OUTPUT_VARIABLE json RESULT_VARIABLE status TIMEOUT 30)
file(READ ${EXAMPLES}/expected/${example}.fdnormal.json want_json)
string(REGEX REPLACE "^{\"notation\":\"(letters|names)\",(\"names\":\\[[^]]*\\],)?"
       "{\"notation\":\"braces\"," json "${json}")
if(NOT status EQUAL 0 OR NOT json STREQUAL want_json)
  message(FATAL_ERROR "${name} --json (status ${status}) differs from "
                      "${example}'s:\n${json}\nexpected:\n${want_json}")
endif()
endif()

# Round trip: the Dependencies section as written, read back.
file(READ ${WORKDIR}/${name}.out report)
string(REGEX MATCH "\nDependencies[^\n]*\n([^.]*\\.\n)" section "${report}")
file(WRITE ${WORKDIR}/${name}.back "${CMAKE_MATCH_1}")
execute_process(COMMAND ${PROGRAM} ${WORKDIR}/${name}.back
                OUTPUT_FILE ${WORKDIR}/${name}.back.out
                ERROR_FILE ${WORKDIR}/${name}.back.err
                RESULT_VARIABLE status TIMEOUT 30)
file(WRITE ${WORKDIR}/empty "")
# Read back, a text of names says how it was read once more, and only that.
set(back_err_want ${WORKDIR}/empty)
file(READ ${WORKDIR}/${name}.back.err back_err)
if(back_err MATCHES "^fdnormal: read as names[^\n]*\n$")
  set(back_err_want ${WORKDIR}/${name}.back.err)
endif()
check_run("${name}'s dependencies do not read back" "${status}" 0
          ${WORKDIR}/${name}.back.out ${want_out}
          ${WORKDIR}/${name}.back.err ${back_err_want})
