# Package file of fdkeys: find_package(fdkeys) defines fdkeys::fdlib, the
# static library with its headers under include/fdkeys/. It needs nothing
# beyond the standard library.
include(${CMAKE_CURRENT_LIST_DIR}/fdkeys-targets.cmake)
