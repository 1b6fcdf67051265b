# Every option of fdnormal in every place and form: --opt VALUE and
# --opt=VALUE before FILE, after it, and before "--" FILE; each run's whole
# output, standard error and status must equal the same options' run on
# standard input. A value option must also change the output, so that one
# swallowed or dropped on both sides cannot pass unseen.
#
#   cmake -DPROGRAM=fdnormal -DINPUT=examples/textbook.fd -DWORKDIR=...
#         -P option_places.cmake
file(MAKE_DIRECTORY ${WORKDIR})

# name|value[|flag]: one row per option that takes a value (a value holds
# no '|'); the flag, when given, goes first in every run (what the option
# needs beside it).
set(value_options
  "--closure|{A}"
  "--check|{A,B,C,E} {B,D}"
  "--relation|{A,B,C,D,E,F}"
  "--max-keys|2"
  "--notation|braces"
  "--decomposition|bcnf|--sql"
  "--dialect|postgresql|--sql"
  "--table|orders|--sql"
  "--implies|{A} -> {D}"
  "--project|{A,B,D}"
  "--equivalent|${INPUT}")
set(flag_options --keys --explain --json --quiet --sql)

function(run_fdnormal tag input)
  execute_process(COMMAND ${PROGRAM} ${ARGN}
                  INPUT_FILE ${input}
                  OUTPUT_FILE ${WORKDIR}/${tag}.out
                  ERROR_FILE ${WORKDIR}/${tag}.err
                  RESULT_VARIABLE status TIMEOUT 30)
  file(READ ${WORKDIR}/${tag}.out out)
  file(READ ${WORKDIR}/${tag}.err err)
  set(${tag}_result "status ${status}\n${out}\n--- stderr\n${err}" PARENT_SCOPE)
endfunction()

# reference: the options alone, FILE on standard input; then each form.
function(check_forms what reference_args)
  run_fdnormal(reference ${INPUT} ${reference_args})
  set(i 0)
  foreach(form IN LISTS ARGN)
    string(REPLACE "|" ";" args "${form}")
    string(REPLACE "FILE" "${INPUT}" args "${args}")
    run_fdnormal(form /dev/null ${args})
    if(NOT form_result STREQUAL reference_result)
      string(REPLACE "|" " " shown "${form}")
      message(SEND_ERROR "${what}: 'fdnormal ${shown}' differs from the run "
                         "on standard input;\ngot:\n${form_result}\n"
                         "expected:\n${reference_result}")
    endif()
  endforeach()
  set(reference_result "${reference_result}" PARENT_SCOPE)
endfunction()

run_fdnormal(plain ${INPUT})
foreach(row IN LISTS value_options)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 value)
  set(first "")
  set(baseline "${plain_result}")
  if(fields MATCHES ";.*;")
    list(GET fields 2 flag)
    set(first "${flag}|")
    run_fdnormal(flag_alone ${INPUT} ${flag})
    set(baseline "${flag_alone_result}")
  endif()
  string(REPLACE "|" ";" reference_args "${first}${name}")
  list(APPEND reference_args "${value}")
  check_forms(${name} "${reference_args}"
    "${first}${name}|${value}|FILE" "${first}${name}=${value}|FILE"
    "${first}FILE|${name}|${value}" "${first}FILE|${name}=${value}"
    "${first}${name}|${value}|--|FILE"
    "${first}--quiet|${name}|${value}|FILE|--quiet")
  # --notation braces is what auto reads textbook.fd as: the same output.
  if(NOT name STREQUAL "--notation" AND reference_result STREQUAL baseline)
    message(SEND_ERROR "${name} ${value} changes nothing in the output")
  endif()
endforeach()
# Flags before and after FILE (--quiet above: next to a value option).
foreach(flag IN LISTS flag_options)
  check_forms(${flag} ${flag} "${flag}|FILE" "FILE|${flag}" "${flag}|--|FILE")
endforeach()

# A repeated option adds one value per use, in every form.
check_forms("--closure twice" "--closure;{A};--closure;{B}"
  "--closure|{A}|--closure|{B}|FILE" "--closure={A}|FILE|--closure={B}"
  "FILE|--closure|{A}|--closure={B}" "--closure|{A}|--closure|{B}|--|FILE")
if(NOT reference_result MATCHES "{A}\\+ = [^\n]*\n{B}\\+ = ")
  message(SEND_ERROR "--closure twice does not answer both sets:\n"
                     "${reference_result}")
endif()
