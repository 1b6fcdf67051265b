# The shipped examples: each examples/<name>.fd runs through both programs
# and is compared byte for byte with examples/expected/<name>.<prog>.out;
# fdnormal's report with <name>.fdnormal.out and, with --json,
# <name>.fdnormal.json.
#
# Run as a script (cmake -DEXAMPLE=<file> -P examples.cmake) it checks that
# the example opens with a line of prose the reader passes over: no "{" in it
# and no "." as its first character, which would end the set at once.

if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS ${EXAMPLE} first LIMIT_COUNT 1)
  string(STRIP "${first}" first)
  if(first STREQUAL "" OR first MATCHES "{" OR first MATCHES "^\\.")
    message(FATAL_ERROR "${EXAMPLE} does not open with a line of prose: "
                        "'${first}'")
  endif()
  return()
endif()

set(examples_dir ${PROJECT_SOURCE_DIR}/examples)
file(GLOB example_inputs CONFIGURE_DEPENDS ${examples_dir}/*.fd)
foreach(input IN LISTS example_inputs)
  get_filename_component(name ${input} NAME_WE)
  add_test(NAME example.prose.${name}
           COMMAND ${CMAKE_COMMAND} -DEXAMPLE=${input}
                   -P ${CMAKE_CURRENT_LIST_FILE})
  # Every example has both expected files: a missing one fails its test.
  foreach(prog keyfind fdfamily)
    add_test(NAME example.${prog}.${name}
             COMMAND ${CMAKE_COMMAND}
               -DPROGRAM=$<TARGET_FILE:${prog}>
               -DINPUT=${input}
               -DEXPECTED=${examples_dir}/expected/${name}.${prog}.out
               -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/examples
               -P ${CMAKE_CURRENT_LIST_DIR}/golden/run_golden.cmake)
  endforeach()
  # fdnormal's whole report, as text and as JSON.
  if(TARGET fdnormal)
    foreach(form out json)
      set(option "")
      if(form STREQUAL "json")
        set(option --json)
      endif()
      add_test(NAME example.fdnormal.${form}.${name}
               COMMAND ${CMAKE_COMMAND}
                 -DPROGRAM=$<TARGET_FILE:fdnormal>
                 -DINPUT=${input}
                 -DOPTION=${option}
                 -DEXPECTED=${examples_dir}/expected/${name}.fdnormal.${form}
                 -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/examples/${form}
                 -P ${CMAKE_CURRENT_LIST_DIR}/golden/run_golden.cmake)
    endforeach()
  endif()
endforeach()
