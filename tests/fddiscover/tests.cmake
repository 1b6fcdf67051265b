# End-to-end runs of fddiscover, and its sources against real databases.
#
# cases/: each <case>.args runs in cases/ with its whole expected output
# (see fdnormal/run_case.cmake). The sources test builds one seeded table as CSV,
# in SQLite and in a throwaway PostgreSQL server that the fixture below
# starts and always stops, and wants one answer from all of them.
set(fddiscover_dir ${CMAKE_CURRENT_LIST_DIR})

file(GLOB fddiscover_cases CONFIGURE_DEPENDS ${fddiscover_dir}/cases/*.args)
foreach(args IN LISTS fddiscover_cases)
  get_filename_component(case ${args} NAME_WE)
  add_test(NAME fddiscover.run.${case}
           COMMAND ${CMAKE_COMMAND}
             -DPROGRAM=$<TARGET_FILE:fddiscover>
             -DCASES=${fddiscover_dir}/cases
             -DCASE=${case}
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/fddiscover/cases
             -P ${CMAKE_CURRENT_SOURCE_DIR}/fdnormal/run_case.cmake)
endforeach()

add_test(NAME fddiscover.version COMMAND fddiscover --version)
set_tests_properties(fddiscover.version PROPERTIES
  PASS_REGULAR_EXPRESSION "^fddiscover ${PROJECT_VERSION}\n$")

# The output piped into fdnormal: its keys are the discovered keys.
add_test(NAME fddiscover.pipe.fdnormal_keys
         COMMAND sh -c "mkdir -p \"$3\" && \"$0\" shop.csv | \"$1\" --keys >\"$3/piped\" && \
\"$0\" --keys shop.csv >\"$3/direct\" && cmp \"$3/piped\" \"$3/direct\""
                 $<TARGET_FILE:fddiscover> $<TARGET_FILE:fdnormal> unused
                 ${CMAKE_CURRENT_BINARY_DIR}/fddiscover
         WORKING_DIRECTORY ${fddiscover_dir}/cases)

# What holds but for a few rows reads into fdnormal as if it held, in both
# notations, with no warning; --error 0 writes what the exact search writes.
add_test(NAME fddiscover.pipe.error_into_fdnormal
         COMMAND sh -c "mkdir -p \"$2\" && for n in names braces; do \
\"$0\" --error 10% --notation $n dirty.csv | \"$1\" --keys >\"$2/keys\" 2>\"$2/notes\" && \
test -s \"$2/keys\" && ! grep -q 'warning\\|error' \"$2/notes\" || exit 1; done"
                 $<TARGET_FILE:fddiscover> $<TARGET_FILE:fdnormal>
                 ${CMAKE_CURRENT_BINARY_DIR}/fddiscover/error_pipe
         WORKING_DIRECTORY ${fddiscover_dir}/cases)
add_test(NAME fddiscover.error_zero_is_exact
         COMMAND sh -c "for t in hepatitis bridges echocardiogram; do \
\"$0\" --no-header --error 0 \"$1/$t.csv\" >\"$2.$t.zero\" && \
\"$0\" --no-header \"$1/$t.csv\" >\"$2.$t.plain\" && \
cmp \"$2.$t.zero\" \"$2.$t.plain\" || exit 1; done"
                 $<TARGET_FILE:fddiscover> ${PROJECT_SOURCE_DIR}/tests/data/discovery
                 ${CMAKE_CURRENT_BINARY_DIR}/fddiscover/error_zero)
# The published counts through the whole program (memory limit, threads
# and writer included), complete and without a note.
add_test(NAME fddiscover.error_published_counts
         COMMAND sh -c "for case in 0.01:14983 0.05:28789; do \
\"$0\" --no-header --json --error \${case%:*} \"$1/hepatitis.csv\" >\"$2.json\" 2>\"$2.err\" && \
test \"$(grep -o '\"rhs\"' \"$2.json\" | wc -l)\" = \${case#*:} && ! test -s \"$2.err\" || exit 1; done"
                 $<TARGET_FILE:fddiscover> ${PROJECT_SOURCE_DIR}/tests/data/discovery
                 ${CMAKE_CURRENT_BINARY_DIR}/fddiscover/error_counts)
set_tests_properties(fddiscover.pipe.error_into_fdnormal
                     fddiscover.error_zero_is_exact
                     fddiscover.error_published_counts PROPERTIES TIMEOUT 120)

set(fddiscover_postgres ${CMAKE_CURRENT_BINARY_DIR}/fddiscover/postgres)
add_test(NAME fddiscover.postgres_start
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/postgres/cluster.sh start
                 ${fddiscover_postgres})
add_test(NAME fddiscover.postgres_stop
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/postgres/cluster.sh stop
                 ${fddiscover_postgres})
set_tests_properties(fddiscover.postgres_start PROPERTIES
                     FIXTURES_SETUP fddiscover_postgres TIMEOUT 120)
set_tests_properties(fddiscover.postgres_stop PROPERTIES
                     FIXTURES_CLEANUP fddiscover_postgres TIMEOUT 60)

find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
add_executable(fddiscover_sources_test ${fddiscover_dir}/sources_test.cpp)
target_link_libraries(fddiscover_sources_test PRIVATE fddiscover_io
                      SQLite::SQLite3 PostgreSQL::PostgreSQL
                      GTest::gtest GTest::gtest_main)
target_compile_definitions(fddiscover_sources_test PRIVATE
  FDKEYS_TEST_WORKDIR="${CMAKE_CURRENT_BINARY_DIR}/fddiscover")
fd_set_warnings(fddiscover_sources_test)
gtest_discover_tests(fddiscover_sources_test DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED fddiscover_postgres
             ENVIRONMENT FDKEYS_POSTGRES_CONNINFO=${fddiscover_postgres}/conninfo)

find_program(FDKEYS_BASH_FOR_COMPLETION bash)
if(FDKEYS_BASH_FOR_COMPLETION)
  add_test(NAME fddiscover.completion
           COMMAND ${FDKEYS_BASH_FOR_COMPLETION} --norc --noprofile
                   ${fddiscover_dir}/completion.sh
                   ${PROJECT_SOURCE_DIR}/packaging/fddiscover.bash-completion)
endif()

# The benchmark generator's mixed table has the structure its benchmark
# counts rest on: two keys, three columns per level that determine each
# other, each level above the one before, a currency per country and a
# continent per region; and a city does not determine its store.
if(TARGET fdtablegen)
  set(mixed_holds "c1 -> c2" "c2 -> c1" "c3 -> c4" "c4 -> c5" "c5 -> c3"
      "c6 -> c7" "c7 -> c8" "c8 -> c6" "c9 -> c10" "c10 -> c11" "c11 -> c9"
      "c12 -> c13" "c13 -> c14" "c14 -> c12" "c3 -> c6" "c6 -> c9"
      "c9 -> c12" "c9 -> c15" "c12 -> c16")
  set(mixed_checks "")
  foreach(dependency IN LISTS mixed_holds)
    string(APPEND mixed_checks " --check '${dependency}'")
  endforeach()
  list(LENGTH mixed_holds mixed_count)
  add_test(NAME fdtablegen.mixed_structure
           COMMAND sh -c "mkdir -p \"$(dirname \"$2\")\" && \
\"$0\" --kind mixed 3000 30 1 >\"$2.csv\" && \
test \"$(head -1 \"$2.csv\" | tr , '\\n' | wc -l)\" = 30 && \
\"$1\" --quiet ${mixed_checks} --check 'c6 -> c3' \"$2.csv\" >\"$2.out\" && \
test \"$(grep -c ': holds$' \"$2.out\")\" = ${mixed_count} && \
test \"$(grep -c ': does not hold;' \"$2.out\")\" = 1"
                   $<TARGET_FILE:fdtablegen> $<TARGET_FILE:fddiscover>
                   ${CMAKE_CURRENT_BINARY_DIR}/fddiscover/mixed)
  set_tests_properties(fdtablegen.mixed_structure PROPERTIES TIMEOUT 60)
endif()
