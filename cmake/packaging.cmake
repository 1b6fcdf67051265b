# packaging.cmake - The Debian package and the tarball, both by CPack from
# the install rules (cmake/install.cmake), with what Debian's policy asks of
# a binary package: a copyright file, a compressed changelog, declared
# dependencies, root-owned files with the usual permissions.
#
# Built by `cmake --workflow --preset package` (or packaging/build-packages.sh,
# which builds the web page first); the package tests run cpack on any build.

set(FDKEYS_PACKAGE_MAINTAINER "fdkeys maintainers <maintainers@fdkeys.example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(FDKEYS_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/fdkeys)
install(FILES packaging/copyright DESTINATION ${FDKEYS_DOC_DIR})
# The change log in Debian's form, from CHANGELOG.md.
set(changelog ${PROJECT_BINARY_DIR}/changelog)
set(changelog_commands
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DOUTPUT=${changelog} -DPACKAGE=fdkeys
            "-DMAINTAINER=${FDKEYS_PACKAGE_MAINTAINER}"
            -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake)
if(FDKEYS_GZIP)
  list(APPEND changelog_commands
       COMMAND ${FDKEYS_GZIP} -9nf ${changelog})
  string(APPEND changelog .gz)
endif()
add_custom_command(
  OUTPUT ${changelog} ${changelog_commands}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMENT "Debian change log" VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${FDKEYS_DOC_DIR})

# Directories as a package has them, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_PACKAGE_NAME fdkeys)
set(CPACK_PACKAGE_VENDOR "fdkeys")
set(CPACK_PACKAGE_CONTACT "${FDKEYS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "candidate keys and normal forms from functional dependencies")
set(CPACK_PACKAGE_DESCRIPTION [=[
Tools for relational database design. They read a set of functional
dependencies such as {EmpNo} -> {Name, DeptNo} and answer what follows
from it.
.
 * fdnormal: the candidate keys, attribute closures, a minimal cover, the
   normal form (1NF to BCNF) with the dependencies that break it, a 3NF
   synthesis, a BCNF decomposition and the check of a given decomposition,
   as text or JSON, on schemas of hundreds of attributes.
 * fdexercise: normalisation exercises with a given size, normal form
   and number of candidate keys, the same for the same seed everywhere.
 * fddiscover: the functional dependencies and keys that hold in a table
   (a CSV file, an SQLite table or a PostgreSQL table), exactly, written
   so that fdnormal reads them.
 * keyfind and fdfamily: the two reference programs that list the
   candidate keys.
.
The package also holds the C++17 libraries the programs are built on
(fdlib and the analysis engine, as static libraries with their headers, a
CMake package and a pkg-config file), bash completion for fdnormal and a
web page that runs the analysis in the browser.]=])
if(TARGET fdkeys_python)
  string(APPEND CPACK_PACKAGE_DESCRIPTION [=[

.
The Python module fdkeys (import fdkeys) gives the same analysis, the
candidate keys, closures and the discovery of dependencies in a table to
Python 3 programs and notebooks.]=])
endif()
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/node_modules/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # fdkeys_1.3.1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FDKEYS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
if(TARGET fdkeys_python)
  # The extension is built for one Python: the one that can load it.
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" _ "${FDKEYS_PYTHON_VERSION}")
  math(EXPR next_minor "${CMAKE_MATCH_2} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_SUGGESTS
         ", python3 (>= ${FDKEYS_PYTHON_VERSION}), "
         "python3 (<< ${CMAKE_MATCH_1}.${next_minor})")
endif()
# dpkg-shlibdeps (dpkg-dev) reads the versions off the programs; without it
# the libraries every C++ program here needs are named by hand.
find_program(FDKEYS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(FDKEYS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  if(TARGET fddiscover)  # its readers: libcsv, SQLite
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcsv3, libsqlite3-0")
  endif()
endif()
# fddiscover loads libpq only for --postgres, so no program links it.
if(TARGET fddiscover)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5")
endif()
# It loads libsqlite3 only for --sqlite too, so dpkg-shlibdeps cannot see
# it; it stays a dependency (CPack adds what dpkg-shlibdeps finds).
if(TARGET fddiscover AND FDKEYS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0")
endif()


include(CPack)
