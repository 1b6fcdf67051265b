# End-to-end runs of fdnormal. `--keys` against keyfind's expected output on
# every golden input and every example; the cases of cases/, each a set of
# arguments with the whole expected output; and the reports of report/.
set(fdnormal_dir ${CMAKE_CURRENT_LIST_DIR})

file(GLOB fdnormal_golden CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/golden/*.in)
file(GLOB fdnormal_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.fd)
foreach(input IN LISTS fdnormal_golden fdnormal_examples)
  get_filename_component(case ${input} NAME_WE)
  get_filename_component(where ${input} DIRECTORY)
  if(input MATCHES "\\.fd$")
    set(name fdnormal.keys.example.${case})
    set(keyfind ${where}/expected/${case}.keyfind.out)
  else()
    set(name fdnormal.keys.golden.${case})
    set(keyfind ${where}/${case}.keyfind.out)
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND}
             -DPROGRAM=$<TARGET_FILE:fdnormal>
             -DINPUT=${input}
             -DKEYFIND=${keyfind}
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdnormal/keys
             -P ${fdnormal_dir}/run_keys.cmake)
endforeach()

file(GLOB fdnormal_cases CONFIGURE_DEPENDS ${fdnormal_dir}/cases/*.args)
foreach(args IN LISTS fdnormal_cases)
  get_filename_component(case ${args} NAME_WE)
  add_test(NAME fdnormal.run.${case}
           COMMAND ${CMAKE_COMMAND}
             -DPROGRAM=$<TARGET_FILE:fdnormal>
             -DCASES=${fdnormal_dir}/cases
             -DCASE=${case}
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdnormal/cases
             -P ${fdnormal_dir}/run_case.cmake)
endforeach()

# The report: each report/<case>.in runs with the arguments in <case>.args
# (one a line, when there is one). Standard output is compared with
# <case>.out, and with --json added with <case>.json when that file exists;
# standard error and the exit status with <case>.err and <case>.status.
file(GLOB fdnormal_reports CONFIGURE_DEPENDS ${fdnormal_dir}/report/*.in)
foreach(input IN LISTS fdnormal_reports)
  get_filename_component(case ${input} NAME_WE)
  set(stem ${fdnormal_dir}/report/${case})
  foreach(form out json)
    if(form STREQUAL "json" AND NOT EXISTS ${stem}.json)
      continue()
    endif()
    set(option "")
    if(form STREQUAL "json")
      set(option --json)
    endif()
    add_test(NAME fdnormal.report.${form}.${case}
             COMMAND ${CMAKE_COMMAND}
               -DPROGRAM=$<TARGET_FILE:fdnormal>
               -DINPUT=${input}
               -DARGS_FILE=${stem}.args
               -DOPTION=${option}
               -DEXPECTED=${stem}.${form}
               -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdnormal/report/${form}
               -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/run_golden.cmake)
  endforeach()
endforeach()

# The report on every hostile input that the --keys runs use (written at
# test time by hostile_gen), bar the one sent to a full device.
if(TARGET hostile_gen)
  foreach(case random_bytes long_names many_dependencies many_repeats
               no_full_stop long_chain ends_in_set ends_in_discard
               ends_in_discard_after_dash)
    add_test(NAME hostile.fdnormal_report.${case}
             COMMAND ${CMAKE_COMMAND}
               -DPROGRAM=$<TARGET_FILE:fdnormal>
               -DCASE=${case} -DDIR=${hostile_dir}
               -P ${fdnormal_dir}/run_hostile_report.cmake)
    set_tests_properties(hostile.fdnormal_report.${case} PROPERTIES
                         FIXTURES_REQUIRED hostile_inputs)
  endforeach()
endif()

# Every option in every place and form against the run on standard input.
add_test(NAME fdnormal.options.places
         COMMAND ${CMAKE_COMMAND}
           -DPROGRAM=$<TARGET_FILE:fdnormal>
           -DINPUT=${PROJECT_SOURCE_DIR}/examples/textbook.fd
           -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdnormal/options
           -P ${fdnormal_dir}/option_places.cmake)

# The examples in the letters and names notations (notations.cmake).
file(GLOB fdnormal_notations CONFIGURE_DEPENDS ${fdnormal_dir}/notations/*.txt)
foreach(case IN LISTS fdnormal_notations)
  get_filename_component(variant ${case} NAME)
  string(REGEX REPLACE "\\.txt$" "" variant "${variant}")
  add_test(NAME fdnormal.notation.${variant}
           COMMAND ${CMAKE_COMMAND}
             -DPROGRAM=$<TARGET_FILE:fdnormal>
             -DCASE=${case}
             -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdnormal/notations
             -P ${fdnormal_dir}/notations.cmake)
endforeach()

# The sessions of fdnormal(1)'s EXAMPLES, run as shown.
add_test(NAME docs.man.fdnormal.examples
         COMMAND ${CMAKE_COMMAND}
           -DPAGE=${PROJECT_SOURCE_DIR}/docs/fdnormal.1
           -DBIN=$<TARGET_FILE_DIR:fdnormal>
           -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
           -P ${fdnormal_dir}/man_examples.cmake)
