# End-to-end runs of fdnormal. `--keys` against keyfind's expected output on
# every golden input and every example; and the cases of cases/, each a set
# of arguments with the whole expected output.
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
