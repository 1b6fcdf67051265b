# Every test's time limit, in one place: a hang fails in seconds, not after
# ctest's default 1,500 s. Each limit is a few times the slowest run of its
# tests under the sanitizers on a 2-core machine.
#
# Rows are "<regex> <seconds>", first match wins; tests that no row names get
# the default. add_test tests match by test name; GoogleTest executables by
# executable name, since their cases are discovered only at test time.
set(FDKEYS_TEST_TIMEOUT_DEFAULT 60)
# Slowest asan runs on 2 cores, 4 tests at a time: many_dependencies 14 s,
# oracle_test's cases 10 s, the million-item set test 4 s, the shipped
# discovery tables 11 s (15 cores, loaded), the wide BCNF schema 22 s
# (15 cores, loaded), the consumer
# build 2 s (more on a cold machine); all else well under 10 s.
set(FDKEYS_TEST_TIMEOUTS
  "^hostile\\..*many_dependencies$ 90"
  "^install\\. 120"
  "^discovery_datasets_test$ 120"
  "^bcnf_at_size_test$ 120"
  "^sql\\.names_walk\\. 120"
)

# fd_test_timeout(<name> <out-var>): the limit for a test or test executable.
function(fd_test_timeout name out)
  foreach(row IN LISTS FDKEYS_TEST_TIMEOUTS)
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 pattern)
    list(GET row 1 seconds)
    if(name MATCHES "${pattern}")
      set(${out} ${seconds} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} ${FDKEYS_TEST_TIMEOUT_DEFAULT} PARENT_SCOPE)
endfunction()

# fd_apply_test_timeouts(): sets TIMEOUT on every add_test test of the
# calling directory; called once, after the last add_test.
function(fd_apply_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    fd_test_timeout(${test} seconds)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})
  endforeach()
endfunction()
