# The manual pages, the README's sessions and the command-line manners of
# both programs.
#
# Registered from tests/CMakeLists.txt; the same file runs each test as a
# script (cmake -DMODE=man|readme|cli ... -P docs.cmake).

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  # Runs PROGRAM with the arguments in ARGN on standard input INPUT; sets
  # out, err, status and unread (what a later reader of the same open file
  # gets: the whole input exactly when the program read none of it).
  function(run_with_args)
    set(script "\"$0\" \"$@\" >\"${WORKDIR}/out\" 2>\"${WORKDIR}/err\"; \
echo $? >\"${WORKDIR}/status\"; cat")
    if(ARGC EQUAL 1 AND "${ARGV0}" STREQUAL "")  # a list cannot hold it
      execute_process(COMMAND sh -c "${script}" ${PROGRAM} ""
                      INPUT_FILE ${INPUT} OUTPUT_VARIABLE rest TIMEOUT 30)
    else()
      execute_process(COMMAND sh -c "${script}" ${PROGRAM} ${ARGN}
                      INPUT_FILE ${INPUT} OUTPUT_VARIABLE rest TIMEOUT 30)
    endif()
    file(READ ${WORKDIR}/out o)
    file(READ ${WORKDIR}/err e)
    file(STRINGS ${WORKDIR}/status s)
    file(READ ${INPUT} whole)
    set(out "${o}" PARENT_SCOPE)
    set(err "${e}" PARENT_SCOPE)
    set(status "${s}" PARENT_SCOPE)
    if(rest STREQUAL whole)
      set(unread TRUE PARENT_SCOPE)
    else()
      set(unread FALSE PARENT_SCOPE)
    endif()
  endfunction()

  # CONDITION is if() syntax, quotes included: it is parsed here, once.
  function(expect what condition)
    cmake_language(EVAL CODE "
      if(NOT (${condition}))
        message(SEND_ERROR \"\${what}\\nstatus: \${status}\\n\"
                           \"stdout:\\n\${out}\\nstderr:\\n\${err}\")
      endif()")
  endfunction()

  if(MODE STREQUAL "man")
    execute_process(COMMAND ${GROFF} -man -z -w all ${PAGE}
                    ERROR_VARIABLE warnings RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
      message(SEND_ERROR "groff warns about ${PAGE}:\n${warnings}")
    endif()
    if(MAN)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80
                              ${MAN} --warnings=all -l ${PAGE}
                      OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
        message(SEND_ERROR "man warns about ${PAGE}:\n${warnings}")
      endif()
    endif()
    file(READ ${PAGE} text)
    foreach(section NAME SYNOPSIS DESCRIPTION "INPUT FORMAT" OUTPUT
                    "EXIT STATUS" EXAMPLES "SEE ALSO")
      if(NOT text MATCHES "\n\\.SH \"?${section}\"?\n")
        message(SEND_ERROR "${PAGE} has no section ${section}")
      endif()
    endforeach()
    return()
  endif()

  if(MODE STREQUAL "readme")
    # Each fenced block that opens with "$ cat examples/<file>" or
    # "$ <program> < examples/<name>.fd" must show exactly that file, or
    # that program's expected output for the example.
    file(READ ${README} text)
    set(sessions 0)
    while(TRUE)
      string(FIND "${text}" "```\n$ " start)
      if(start EQUAL -1)
        break()
      endif()
      math(EXPR start "${start} + 6")
      string(SUBSTRING "${text}" ${start} -1 text)
      string(FIND "${text}" "\n```" end)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" 0 ${end} block)
      string(SUBSTRING "${text}" ${end} -1 text)
      string(FIND "${block}" "\n" eol)
      string(SUBSTRING "${block}" 0 ${eol} command)
      math(EXPR eol "${eol} + 1")
      string(SUBSTRING "${block}" ${eol} -1 shown)
      if(command MATCHES "^cat examples/([^ ]+)$")
        set(truth ${EXAMPLES_DIR}/${CMAKE_MATCH_1})
      elseif(command MATCHES "^([a-z]+) < examples/([a-z]+)\\.fd$")
        set(truth ${EXAMPLES_DIR}/expected/${CMAKE_MATCH_2}.${CMAKE_MATCH_1}.out)
      elseif(FDNORMAL AND command MATCHES "^printf '[^']*' \\| fdnormal[^|;&]*$")
        # Run as shown, standard error and output as a terminal shows them.
        get_filename_component(bin ${FDNORMAL} DIRECTORY)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${bin}:$ENV{PATH}"
                                sh -c "${command}"
                        OUTPUT_VARIABLE expected ERROR_VARIABLE expected
                        TIMEOUT 30)
        if(NOT shown STREQUAL expected)
          message(SEND_ERROR "README session '$ ${command}' differs from its "
                             "run:\n${expected}\nthe README shows:\n${shown}")
        endif()
        math(EXPR sessions "${sessions} + 1")
        continue()
      else()
        message(SEND_ERROR "README session '$ ${command}' has no expected text")
        continue()
      endif()
      file(READ ${truth} expected)
      if(NOT shown STREQUAL expected)
        message(SEND_ERROR "README session '$ ${command}' differs from "
                           "${truth}; the README shows:\n${shown}")
      endif()
      math(EXPR sessions "${sessions} + 1")
    endwhile()
    if(sessions EQUAL 0)
      message(SEND_ERROR "no sessions found in ${README}")
    endif()
    return()
  endif()

  # MODE cli
  file(MAKE_DIRECTORY ${WORKDIR})

  run_with_args(--help)
  expect("--help exits 0" "status EQUAL 0")
  expect("--help writes the usage" "out MATCHES \"^Usage: ${NAME} < FILE\n\"")
  expect("--help shows an example" "out MATCHES \"\n  echo '[^\n]*' \\\\| ${NAME}\n\"")
  expect("--help writes nothing on stderr" "err STREQUAL \"\"")
  expect("--help reads nothing" "unread")

  run_with_args(--version)
  expect("--version exits 0" "status EQUAL 0")
  expect("--version prints the name and version"
         "out STREQUAL \"${NAME} ${VERSION}\n\"")
  expect("--version writes nothing on stderr" "err STREQUAL \"\"")
  expect("--version reads nothing" "unread")

  # Any other argument list: refused on one line, nothing written or read.
  set(hint "reads standard input (for example ${NAME} < schema.fd)")
  foreach(args "-x" "schema.fd" "-" "--HELP" "--help=x" "--help;--version"
               "--version;x" "")
    string(REPLACE ";" " " shown "'${args}'")
    run_with_args("${args}")
    expect("${shown} exits 2" "status EQUAL 2")
    expect("${shown} writes nothing on stdout" "out STREQUAL \"\"")
    expect("${shown} reads nothing" "unread")
    string(FIND "${err}" "${hint}" at)
    expect("${shown} says how to use standard input" "NOT at EQUAL -1")
    expect("${shown} gets one line naming the program"
           "err MATCHES \"^${NAME}: [^\n]*\n$\"")
  endforeach()

  # A line break in the argument does not break the one line.
  run_with_args("a\nb")
  expect("an argument with a line break gets one line"
         "err MATCHES \"^${NAME}: [^\n]*\n$\"")

  # Help and version that cannot be written fail like any other output.
  if(EXISTS /dev/full)
    foreach(arg --help --version)
      execute_process(COMMAND ${PROGRAM} ${arg} INPUT_FILE ${INPUT}
                      OUTPUT_FILE /dev/full ERROR_VARIABLE err
                      RESULT_VARIABLE status)
      set(out "")
      expect("${arg} to a full device exits 2" "status EQUAL 2")
      expect("${arg} to a full device says so"
             "err STREQUAL \"${NAME}: cannot write standard output\n\"")
    endforeach()
  endif()
  return()
endif()

add_test(NAME docs.readme.sessions
         COMMAND ${CMAKE_COMMAND} -DMODE=readme
                 -DREADME=${PROJECT_SOURCE_DIR}/README.md
                 -DEXAMPLES_DIR=${PROJECT_SOURCE_DIR}/examples
                 -DFDNORMAL=$<TARGET_FILE:fdnormal>
                 -P ${CMAKE_CURRENT_LIST_FILE})
find_program(FDKEYS_GROFF groff)
find_program(FDKEYS_MAN man)
foreach(prog keyfind fdfamily fdnormal fdexercise fddiscover)
  add_test(NAME docs.man.${prog}
           COMMAND ${CMAKE_COMMAND} -DMODE=man
                   -DPAGE=${PROJECT_SOURCE_DIR}/docs/${prog}.1
                   -DGROFF=${FDKEYS_GROFF} -DMAN=${FDKEYS_MAN}
                   -P ${CMAKE_CURRENT_LIST_FILE})
  if(NOT FDKEYS_GROFF)
    message(STATUS "groff not found: docs.man.${prog} disabled "
                   "(install groff-base)")
    set_tests_properties(docs.man.${prog} PROPERTIES DISABLED TRUE)
  endif()
  if(prog MATCHES "^(fdnormal|fddiscover)$")  # tested with the program
    continue()
  endif()
  if(prog STREQUAL "fdexercise")  # reads no input: tested with the program
    continue()
  endif()
  add_test(NAME cli.${prog}
           COMMAND ${CMAKE_COMMAND} -DMODE=cli
                   -DPROGRAM=$<TARGET_FILE:${prog}> -DNAME=${prog}
                   -DVERSION=${PROJECT_VERSION}
                   -DINPUT=${PROJECT_SOURCE_DIR}/examples/company.fd
                   -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/cli/${prog}
                   -P ${CMAKE_CURRENT_LIST_FILE})
endforeach()
