# fdexercise: the library's tests, and whole runs of the program compared
# byte for byte with cases/ (arguments, expected output, error and status).
set(fdexercise_dir ${CMAKE_CURRENT_LIST_DIR})

if(TARGET fdexercise)
  add_executable(fdexercise_test ${fdexercise_dir}/exercise_test.cpp)
  target_include_directories(fdexercise_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(fdexercise_test PRIVATE fdexercise_options
                        fdkeys_exercise fdkeys_analysis fdengine_adapter
                        nlohmann_json::nlohmann_json GTest::gtest
                        GTest::gtest_main)
  fd_set_warnings(fdexercise_test)
  fd_test_timeout(fdexercise_test seconds)
  gtest_discover_tests(fdexercise_test DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${seconds})

  file(GLOB fdexercise_cases CONFIGURE_DEPENDS ${fdexercise_dir}/cases/*.args)
  foreach(args IN LISTS fdexercise_cases)
    get_filename_component(case ${args} NAME_WE)
    add_test(NAME fdexercise.run.${case}
             COMMAND ${CMAKE_COMMAND}
               -DPROGRAM=$<TARGET_FILE:fdexercise>
               -DCASES=${fdexercise_dir}/cases
               -DCASE=${case}
               -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdexercise/cases
               -P ${CMAKE_CURRENT_SOURCE_DIR}/fdnormal/run_case.cmake)
  endforeach()

  # The exercise is fdnormal's input: read without a warning, keys as
  # expected, and the explained analysis runs; a sheet in files is the same
  # sheet as on standard output.
  add_test(NAME fdexercise.pipe
           COMMAND ${CMAKE_COMMAND}
             -DEXERCISE=$<TARGET_FILE:fdexercise>
             -DFDNORMAL=$<TARGET_FILE:fdnormal>
             -DCASES=${fdexercise_dir}/cases
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fdexercise/pipe
             -P ${fdexercise_dir}/run_pipe.cmake)
endif()
