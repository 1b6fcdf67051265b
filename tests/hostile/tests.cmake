# End-to-end runs of both programs on large and hostile input, generated at
# test time into the build folder; and the fuzz corpus replayed as tests.
set(hostile_dir ${CMAKE_CURRENT_BINARY_DIR}/hostile)
set(hostile_src ${CMAKE_CURRENT_LIST_DIR})

foreach(tool gen runner)
  add_executable(hostile_${tool} ${hostile_src}/${tool}.cpp)
  fd_set_warnings(hostile_${tool})
endforeach()

# Sanitizers make the runs slower and memory larger: the largest case is
# smaller there, memory is measured only without them, and an address-space
# limit would stop the sanitizer itself.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(hostile_sanitized TRUE)
  set(hostile_dependencies 20000)
else()
  set(hostile_sanitized FALSE)
  set(hostile_dependencies 100000)
endif()

add_test(NAME hostile.generate
         COMMAND hostile_gen ${hostile_dir} ${hostile_dependencies})
set_tests_properties(hostile.generate PROPERTIES FIXTURES_SETUP hostile_inputs)

# hostile_case(<case> <prog>... [ARGS -Dname=value...])
function(hostile_case case)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ARGS")
  foreach(prog IN LISTS arg_UNPARSED_ARGUMENTS)
    set(memory)
    set(program_args)
    if(prog STREQUAL "fdnormal")
      set(program_args -DPROGRAM_ARGS=--keys)
    endif()
    if(NOT hostile_sanitized)
      set(memory -DMAX_RSS_FACTOR=40)
    endif()
    add_test(NAME hostile.${prog}.${case}
             COMMAND ${CMAKE_COMMAND}
               -DRUNNER=$<TARGET_FILE:hostile_runner>
               -DPROGRAM=$<TARGET_FILE:${prog}>
               -DPROG=${prog} -DCASE=${case} -DDIR=${hostile_dir}
               ${memory} ${program_args} ${arg_ARGS}
               -P ${hostile_src}/run_hostile.cmake)
    set_tests_properties(hostile.${prog}.${case} PROPERTIES
                         FIXTURES_REQUIRED hostile_inputs)
  endforeach()
endfunction()

hostile_case(random_bytes keyfind fdfamily fdnormal)
hostile_case(long_names keyfind fdfamily fdnormal)
hostile_case(many_dependencies keyfind fdnormal)  # the family would hold them all
hostile_case(many_repeats keyfind fdfamily fdnormal)
hostile_case(no_full_stop keyfind fdfamily fdnormal)
hostile_case(long_chain keyfind fdfamily fdnormal)
hostile_case(ends_in_set keyfind fdfamily fdnormal)
hostile_case(ends_in_discard keyfind fdfamily fdnormal)
hostile_case(ends_in_discard_after_dash keyfind fdfamily fdnormal)
hostile_case(full_output keyfind fdfamily fdnormal ARGS -DOUTPUT=/dev/full)
if(NOT hostile_sanitized)
  # A million names need far more than 16 MiB; the program alone needs ~6.
  hostile_case(out_of_memory keyfind fdfamily fdnormal
               ARGS -DINPUT_CASE=long_chain -DAS_LIMIT_MB=16)
endif()

# Whole runs on hostile tables and connection strings, each under a memory
# cap of its own (see run_capped.cmake): cases/<prog>_<case>.args, with the
# expected .out, .err and .status beside it. 4G of address space leaves
# room for a stack and a malloc arena (64M reserved) for each core's thread
# and is still a sixth of the machine's memory.
file(GLOB capped_cases CONFIGURE_DEPENDS ${hostile_src}/cases/*.args)
foreach(args IN LISTS capped_cases)
  get_filename_component(case ${args} NAME_WE)
  string(REGEX REPLACE "_.*" "" prog ${case})
  add_test(NAME hostile.capped.${case}
           COMMAND ${CMAKE_COMMAND}
             -DRUNNER=$<TARGET_FILE:hostile_runner>
             -DPROGRAM=$<TARGET_FILE:${prog}>
             -DCASES=${hostile_src}/cases -DCASE=${case} -DDIR=${hostile_dir}
             -DCAP_MB=4096 -DTIME_LIMIT=60 -DSANITIZED=${hostile_sanitized}
             -P ${hostile_src}/run_capped.cmake)
  set_tests_properties(hostile.capped.${case} PROPERTIES
                       FIXTURES_REQUIRED hostile_inputs)
endforeach()

# Every seed and every input a fuzzer once found, through the fuzz targets
# built with an ordinary main: regressions fail here in every build.
foreach(target fuzz_reader fuzz_keys fuzz_engine fuzz_warnings fuzz_csv
               fuzz_conninfo)
  add_executable(${target}_replay
                 ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp
                 ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_include_directories(${target}_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target}_replay PRIVATE keyfind_core fdfamily_core
                        fdengine_adapter)
  fd_set_warnings(${target}_replay)
  add_test(NAME fuzz_replay.${target}
           COMMAND ${target}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
target_link_libraries(fuzz_warnings_replay PRIVATE fdkeys_analysis)
target_link_libraries(fuzz_reader_replay PRIVATE fdkeys_analysis)
target_link_libraries(fuzz_csv_replay PRIVATE fdkeys_sources)
target_link_libraries(fuzz_conninfo_replay PRIVATE fdkeys_sources)

# SIGINT to running searches, with standard error on a pseudo-terminal; one
# of them cancels a query in the throwaway PostgreSQL server of the
# fddiscover tests.
find_package(PostgreSQL REQUIRED)
add_executable(hostile_interrupt_test ${hostile_src}/interrupt_test.cpp)
target_link_libraries(hostile_interrupt_test PRIVATE PostgreSQL::PostgreSQL
                      util GTest::gtest GTest::gtest_main)
target_compile_definitions(hostile_interrupt_test PRIVATE
  FDKEYS_TEST_WORKDIR="${hostile_dir}"
  FDKEYS_FDDISCOVER="$<TARGET_FILE:fddiscover>"
  FDKEYS_FDNORMAL="$<TARGET_FILE:fdnormal>")
fd_set_warnings(hostile_interrupt_test)
gtest_discover_tests(hostile_interrupt_test DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED fddiscover_postgres
             ENVIRONMENT
             FDKEYS_POSTGRES_CONNINFO=${CMAKE_CURRENT_BINARY_DIR}/fddiscover/postgres/conninfo)
