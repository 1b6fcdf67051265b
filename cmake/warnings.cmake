# fd_set_warnings(<target>): the project's warning set; CI presets turn
# warnings into errors through CMAKE_COMPILE_WARNING_AS_ERROR.
#
# Directories whose code reads streams through libstdc++'s inline buffers
# (the tests) set FD_SKIP_NULL_DEREFERENCE_WARNING: GCC 12 at -O2 reports
# false null dereferences inside <streambuf> there.
function(fd_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Woverloaded-virtual)
  if(NOT FD_SKIP_NULL_DEREFERENCE_WARNING)
    target_compile_options(${target} PRIVATE -Wnull-dereference)
  endif()
endfunction()
