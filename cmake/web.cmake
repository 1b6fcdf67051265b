# web.cmake - What an emscripten build (emcmake cmake) needs beside the
# libraries: the project's compile and link manners for WebAssembly and
# nlohmann-json from the host. Included from the top CMakeLists.txt, which
# then builds only the libraries the page compiles and web/.

# C++ exceptions as WebAssembly exceptions, in every object and the link.
# Without a build type: -O2 and assertions kept, as the page has always had.
add_compile_options(-fwasm-exceptions $<$<CONFIG:>:-O2>)
add_link_options(-fwasm-exceptions $<$<CONFIG:>:-O2>)

# nlohmann-json is header-only and found on the host, outside emscripten's
# sysroot; its directory alone goes on the path: all of /usr/include would
# put the host's C headers in front of emscripten's.
find_path(FDKEYS_HOST_NLOHMANN nlohmann/json.hpp
          PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT FDKEYS_HOST_NLOHMANN)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian nlohmann-json3-dev)")
endif()
set(host_include ${PROJECT_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
file(CREATE_LINK ${FDKEYS_HOST_NLOHMANN}/nlohmann ${host_include}/nlohmann
     SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                           ${host_include})
