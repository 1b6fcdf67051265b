# fdnormal end to end: each tests/fdnormal/<case>.in runs with the arguments
# in <case>.args (one a line, when there is one). Standard output is
# compared byte for byte with <case>.out, and with --json added with
# <case>.json when that file exists; standard error and the exit status with
# <case>.err and <case>.status as for the other golden runs.
#
# Registered from tests/CMakeLists.txt.

if(NOT TARGET fdnormal)
  return()
endif()
file(GLOB fdnormal_cases CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/fdnormal/*.in)
foreach(input IN LISTS fdnormal_cases)
  get_filename_component(case ${input} NAME_WE)
  set(stem ${CMAKE_CURRENT_LIST_DIR}/fdnormal/${case})
  foreach(form out json)
    if(NOT EXISTS ${stem}.${form} AND form STREQUAL "json")
      continue()
    endif()
    set(option "")
    if(form STREQUAL "json")
      set(option --json)
    endif()
    add_test(NAME fdnormal.${form}.${case}
             COMMAND ${CMAKE_COMMAND}
               -DPROGRAM=$<TARGET_FILE:fdnormal>
               -DINPUT=${input}
               -DARGS_FILE=${stem}.args
               -DOPTION=${option}
               -DEXPECTED=${stem}.${form}
               -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdnormal/${form}
               -P ${CMAKE_CURRENT_LIST_DIR}/golden/run_golden.cmake)
  endforeach()
endforeach()
