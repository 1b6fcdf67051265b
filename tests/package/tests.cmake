# The packages as a user gets them: cpack writes the .deb and the .tar.gz
# from this build, the .deb is unpacked into a scratch root, and everything
# is run or built from there. Sanitizer builds leave these out: they would
# package instrumented programs and check nothing more.
#
# package.build unpacks; the other tests need it (fixture fdkeys_package).

if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

set(package_dir ${CMAKE_CURRENT_BINARY_DIR}/package)
set(package_script ${CMAKE_CURRENT_LIST_DIR}/run_package.cmake)
find_program(FDKEYS_DPKG_DEB dpkg-deb)
find_program(FDKEYS_LINTIAN lintian)
find_program(FDKEYS_PKG_CONFIG NAMES pkg-config pkgconf)
find_program(FDKEYS_BASH bash)
find_program(FDKEYS_MAN_FOR_PACKAGE man)

function(package_test mode)
  add_test(NAME package.${mode}
           COMMAND ${CMAKE_COMMAND} -DMODE=${mode}
             -DBUILD_DIR=${PROJECT_BINARY_DIR}
             -DCONFIG=$<CONFIG>
             -DWORKDIR=${package_dir}
             -DVERSION=${PROJECT_VERSION}
             -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
             -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
             -DCPACK=${CMAKE_CPACK_COMMAND}
             -DDPKG_DEB=${FDKEYS_DPKG_DEB}
             -DLINTIAN=${FDKEYS_LINTIAN}
             -DPKG_CONFIG=${FDKEYS_PKG_CONFIG}
             -DBASH=${FDKEYS_BASH}
             -DMAN=${FDKEYS_MAN_FOR_PACKAGE}
             -DCXX=${CMAKE_CXX_COMPILER}
             -DENGINE=$<TARGET_EXISTS:fdengine_adapter>
             -DFDNORMAL=$<TARGET_EXISTS:fdnormal>
             -DFDEXERCISE=$<TARGET_EXISTS:fdexercise>
             -DFDDISCOVER=$<TARGET_EXISTS:fddiscover>
             -DWEB_DIR=${FDKEYS_WEB_DIR}
             -DPYTHON=$<$<TARGET_EXISTS:fdkeys_python>:${FDKEYS_PYTHON_EXECUTABLE}>
             -DPYTHON_DIR=${FDKEYS_PYTHON_DIR}
             -P ${package_script})
  set(needs ${ARGN})
  foreach(tool IN LISTS needs)
    if(NOT ${tool})
      message(STATUS "${tool} not found: package.${mode} disabled")
      set_tests_properties(package.${mode} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
  if(mode STREQUAL "build")
    set_tests_properties(package.${mode} PROPERTIES
                         FIXTURES_SETUP fdkeys_package)
  else()
    set_tests_properties(package.${mode} PROPERTIES
                         FIXTURES_REQUIRED fdkeys_package)
  endif()
endfunction()

package_test(build FDKEYS_DPKG_DEB)
package_test(lintian FDKEYS_LINTIAN)
package_test(programs FDKEYS_MAN_FOR_PACKAGE)
package_test(pkgconfig FDKEYS_PKG_CONFIG)
if(TARGET fdnormal)
  package_test(completion FDKEYS_BASH)
endif()
if(TARGET fdkeys_python)
  package_test(python)
endif()
