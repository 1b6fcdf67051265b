# fd_set_warnings(<target>): the project's warning set; CI presets turn
# warnings into errors through CMAKE_COMPILE_WARNING_AS_ERROR.
function(fd_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Woverloaded-virtual
    -Wnull-dereference)
endfunction()
