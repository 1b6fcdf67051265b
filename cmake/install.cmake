# install.cmake - What an installation holds, wherever it comes from:
# cmake --install, the Debian package or the tarball.
#
# The programs, their manual pages (gzipped), the libraries with their
# headers flat in include/fdkeys/, the CMake package (fdkeys::fdlib,
# fdkeys::fdengine, fdkeys::fdengine_adapter), the pkg-config file, the bash
# completion of fdnormal and fdexercise and, when FDKEYS_WEB_DIR names a
# built site, the web page. Targets that this tree does not build yet are
# left out, not refused.
# Included from the top CMakeLists.txt after every target exists.

include(CMakePackageConfigHelpers)

set(FDKEYS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/fdkeys)
set(FDKEYS_WEB_DIR "" CACHE PATH
    "Built web page (web/build.sh's output) to install under share/fdkeys/web")

# The engine's libraries, exported beside fdlib; installed, their headers
# sit in include/fdkeys/ with the library's.
foreach(target fdengine fdengine_adapter)
  if(TARGET ${target})
    target_include_directories(${target} INTERFACE
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    install(TARGETS ${target} EXPORT fdkeys-targets
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()

# Engine and library headers share include/fdkeys/ (the engine's headers
# include "fd.h" and each other by plain name), so a name may occur once.
file(GLOB engine_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.h)
if(engine_headers)
  foreach(header IN LISTS engine_headers)
    get_filename_component(name ${header} NAME)
    if(EXISTS ${PROJECT_SOURCE_DIR}/library/${name})
      message(FATAL_ERROR "engine/${name} and library/${name} would both "
                          "install as include/fdkeys/${name}")
    endif()
  endforeach()
  install(FILES ${engine_headers}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/fdkeys)
endif()

install(EXPORT fdkeys-targets NAMESPACE fdkeys::
        DESTINATION ${FDKEYS_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/fdkeysConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES cmake/fdkeysConfig.cmake
              ${PROJECT_BINARY_DIR}/fdkeysConfigVersion.cmake
        DESTINATION ${FDKEYS_CMAKE_DIR})

if(TARGET fdnormal)
  install(TARGETS fdnormal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/fdnormal.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME fdnormal)
endif()

if(TARGET fdexercise)
  install(TARGETS fdexercise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/fdexercise.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME fdexercise)
endif()
if(TARGET fddiscover)
  install(TARGETS fddiscover RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/fddiscover.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME fddiscover)
endif()

# pkg-config: the prefix is found from the file's own place, so the same
# file serves /usr, /usr/local and an unpacked package. Link order: the
# adapter needs the engine and fdlib.
# (An absolute libdir or includedir, given by hand, is written as it is.)
file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
set(pc_prefix "\${pcfiledir}/${pc_to_prefix}")
set(pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
set(pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
  set(pc_libdir "${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
endif()
set(pc_libs)
foreach(target fdengine_adapter fdengine fdlib)
  if(TARGET ${target})
    string(APPEND pc_libs " -l${target}")
  endif()
endforeach()
set(pc_cflags)
if(FDKEYS_POOL)
  set(pc_cflags " -DFDKEYS_POOL=1")  # headers and library agree on allocation
endif()
configure_file(packaging/fdkeys.pc.in ${PROJECT_BINARY_DIR}/fdkeys.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/fdkeys.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Manual pages: the footer names this version, and they are installed
# gzipped, as man finds them and Debian wants them.
find_program(FDKEYS_GZIP gzip)
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.1)
set(man_outputs)
foreach(page IN LISTS man_pages)
  get_filename_component(name ${page} NAME)
  set(out ${PROJECT_BINARY_DIR}/man/${name})
  if(FDKEYS_GZIP)
    string(APPEND out .gz)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DOUT=${out}
            -DVERSION=${PROJECT_VERSION} -DGZIP=${FDKEYS_GZIP}
            -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Manual page ${name}" VERBATIM)
  list(APPEND man_outputs ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(FDKEYS_WEB_DIR)
  if(EXISTS ${FDKEYS_WEB_DIR}/index.html)
    install(DIRECTORY ${FDKEYS_WEB_DIR}/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/fdkeys/web)
  else()
    message(WARNING "FDKEYS_WEB_DIR=${FDKEYS_WEB_DIR} holds no index.html: "
                    "the web page is not installed (build it with web/build.sh)")
  endif()
endif()
