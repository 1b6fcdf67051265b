# The SQL scripts of fdnormal --sql: the shipped CSV against its generator,
# the scripts' text against golden files (cases/, run as fdnormal's cases),
# and the scripts run in SQLite and in a PostgreSQL server of their own.
set(sql_dir ${CMAKE_CURRENT_LIST_DIR})

# examples/orders.csv is what tools/make_orders.cpp writes.
add_executable(make_orders ${PROJECT_SOURCE_DIR}/tools/make_orders.cpp)
fd_set_warnings(make_orders)
add_test(NAME sql.orders_csv_generated
         COMMAND ${CMAKE_COMMAND}
           -DPROGRAM=$<TARGET_FILE:make_orders>
           -DINPUT=/dev/null
           -DEXPECTED=${PROJECT_SOURCE_DIR}/examples/orders.csv
           -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/sql
           -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/run_golden.cmake)

file(GLOB sql_cases CONFIGURE_DEPENDS ${sql_dir}/cases/*.args)
foreach(args IN LISTS sql_cases)
  get_filename_component(case ${args} NAME_WE)
  add_test(NAME sql.script.${case}
           COMMAND ${CMAKE_COMMAND}
             -DPROGRAM=$<TARGET_FILE:fdnormal>
             -DCASES=${sql_dir}/cases
             -DCASE=${case}
             -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/sql/cases
             -P ${CMAKE_CURRENT_SOURCE_DIR}/fdnormal/run_case.cmake)
endforeach()

find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)

add_executable(sql_database_test ${sql_dir}/sql_database_test.cpp
               ${sql_dir}/database.cpp)
target_include_directories(sql_database_test PRIVATE ${sql_dir})
target_compile_definitions(sql_database_test PRIVATE
  FDKEYS_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
target_link_libraries(sql_database_test PRIVATE fdkeys_analysis SQLite::SQLite3
                      PkgConfig::LIBPQ GTest::gtest GTest::gtest_main)
fd_set_warnings(sql_database_test)

# The writer and the SQLite source linked into one program: a script run in
# an SQLite file and its tables read back.
add_executable(sql_round_trip_test ${sql_dir}/round_trip_test.cpp)
target_compile_definitions(sql_round_trip_test PRIVATE
  FDKEYS_TEST_WORKDIR="${CMAKE_CURRENT_BINARY_DIR}/sql")
target_link_libraries(sql_round_trip_test PRIVATE fdkeys_analysis fdkeys_sources
                      SQLite::SQLite3 GTest::gtest GTest::gtest_main)
fd_set_warnings(sql_round_trip_test)
fd_test_timeout(sql_round_trip_test seconds)
gtest_discover_tests(sql_round_trip_test DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT ${seconds})

# SQLite in memory; PostgreSQL in a throwaway cluster that the fixture
# starts and always stops, under the build tree.
set(sql_pg_dir ${CMAKE_CURRENT_BINARY_DIR}/sql/postgres)
add_test(NAME sql.sqlite COMMAND sql_database_test --gtest_filter=Sqlite/*)
add_test(NAME sql.postgres_start
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/postgres/cluster.sh start ${sql_pg_dir})
add_test(NAME sql.postgres_stop
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/postgres/cluster.sh stop ${sql_pg_dir})
add_test(NAME sql.postgres COMMAND sql_database_test --gtest_filter=Postgres/*)
set_tests_properties(sql.postgres_start PROPERTIES FIXTURES_SETUP sql_postgres)
set_tests_properties(sql.postgres_stop PROPERTIES FIXTURES_CLEANUP sql_postgres)
set_tests_properties(sql.postgres PROPERTIES FIXTURES_REQUIRED sql_postgres
  ENVIRONMENT FDKEYS_PG_CONNINFO_FILE=${sql_pg_dir}/conninfo)

# The README's walk: the CSV into SQLite and into PostgreSQL with the
# command-line clients, through fdnormal's script.
add_test(NAME sql.walk.sqlite
         COMMAND ${sql_dir}/walk.sh sqlite $<TARGET_FILE:fdnormal>
                 ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/sql/walk)
add_test(NAME sql.walk.postgres
         COMMAND ${sql_dir}/walk.sh postgresql $<TARGET_FILE:fdnormal>
                 ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/sql/walk
                 ${sql_pg_dir}/conninfo)
set_tests_properties(sql.walk.postgres PROPERTIES FIXTURES_REQUIRED sql_postgres)

# The same walk from a table of one's own: headers in snake_case, with
# spaces, and hostile to identifiers, from the CSV and from the database,
# through fddiscover and fdnormal with the names as the table has them.
add_test(NAME sql.names_walk.sqlite
         COMMAND ${sql_dir}/names_walk.sh $<TARGET_FILE:fddiscover>
                 $<TARGET_FILE:fdnormal> ${CMAKE_CURRENT_BINARY_DIR}/sql/names_walk)
add_test(NAME sql.names_walk.postgres
         COMMAND ${sql_dir}/names_walk.sh $<TARGET_FILE:fddiscover>
                 $<TARGET_FILE:fdnormal> ${CMAKE_CURRENT_BINARY_DIR}/sql/names_walk_pg
                 ${sql_pg_dir}/conninfo)
set_tests_properties(sql.names_walk.postgres PROPERTIES
                     FIXTURES_REQUIRED sql_postgres)
