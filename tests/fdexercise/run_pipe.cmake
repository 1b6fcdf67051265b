# fdexercise's exercises as fdnormal's input, and a sheet written to files.
#
# cmake -DEXERCISE=<fdexercise> -DFDNORMAL=<fdnormal> -DCASES=<cases/>
#       -DWORKDIR=<scratch> -P run_pipe.cmake

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})

# fdnormal ARGS... on FILE: status 0 and nothing on standard error.
function(analyse file)
  execute_process(COMMAND ${FDNORMAL} ${ARGN} ${file}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                  TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR out STREQUAL "")
    message(FATAL_ERROR "fdnormal ${ARGN} ${file} gave status ${rc}\n"
                        "stdout:\n${out}\nstderr:\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The seed 7 exercise: its keys as fdnormal lists them, and the worked
# answer without a complaint.
execute_process(COMMAND ${EXERCISE} --seed 7 --form 2NF
                OUTPUT_FILE ${WORKDIR}/seed7.fd RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fdexercise --seed 7 --form 2NF gave status ${rc}")
endif()
analyse(${WORKDIR}/seed7.fd --keys)
file(READ ${CASES}/seed7-2nf.keys expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "keys of the seed 7 exercise:\n${out}\nexpected:\n${expected}")
endif()
analyse(${WORKDIR}/seed7.fd --explain)
analyse(${WORKDIR}/seed7.fd --json)
if(NOT out MATCHES "\"normal_form\": *\"2NF\"")
  message(FATAL_ERROR "fdnormal --json does not find 2NF:\n${out}")
endif()

# A sheet in files: the names on standard output, each file one exercise
# of the same sheet as on standard output, each read by fdnormal.
execute_process(COMMAND ${EXERCISE} --seed=2026 --count=3 --attributes=6
                        --dependencies=5 --output-dir sheet
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE names ERROR_VARIABLE err RESULT_VARIABLE rc
                TIMEOUT 60)
set(want "sheet/exercise-1.fd\nsheet/exercise-2.fd\nsheet/exercise-3.fd\n")
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT names STREQUAL want)
  message(FATAL_ERROR "--output-dir gave status ${rc}\nstdout:\n${names}\n"
                      "stderr:\n${err}")
endif()
set(joined "")
foreach(number 1 2 3)
  set(file ${WORKDIR}/sheet/exercise-${number}.fd)
  file(READ ${file} text)
  if(number GREATER 1)
    string(APPEND joined "\n")
  endif()
  string(APPEND joined "${text}")
  analyse(${file})
endforeach()
file(READ ${CASES}/sheet.out expected)
if(NOT joined STREQUAL expected)
  message(FATAL_ERROR "the files differ from the sheet on standard output:\n"
                      "${joined}\nexpected:\n${expected}")
endif()
file(GLOB left ${WORKDIR}/sheet/*.partial)
if(left)
  message(FATAL_ERROR "partial files left behind: ${left}")
endif()

# Ten or more: numbers padded, so the names sort as the sheet runs.
execute_process(COMMAND ${EXERCISE} --seed 3 --count 10 --attributes 4
                        --dependencies 3 --output-dir ten
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE names RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT names MATCHES "^ten/exercise-01\\.fd\n(ten/exercise-0[2-9]\\.fd\n)+ten/exercise-10\\.fd\n$")
  message(FATAL_ERROR "--count 10 --output-dir gave status ${rc}:\n${names}")
endif()
