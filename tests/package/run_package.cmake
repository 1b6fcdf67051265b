# One check of the packages, by MODE:
#   build      cpack writes both packages into WORKDIR/out; the .deb is
#              unpacked into WORKDIR/root and the tarball into WORKDIR/tgz;
#              both hold what a user needs, the same files, one version.
#   lintian    Debian's checker finds no error in the .deb.
#   programs   each unpacked program runs an example byte for byte, prints
#              this version, and its manual page renders without a warning.
#   pkgconfig  fdkeys.pc builds the consumer programs against the unpacked
#              libraries.
#   completion the unpacked bash completion loads and completes fdnormal's
#              options, exactly those that fdnormal --help lists.
#   python     Debian's python3 imports the unpacked module fdkeys, at this
#              version, and its analysis of an example is fdnormal's JSON.
#
# -DMODE -DBUILD_DIR -DCONFIG -DWORKDIR -DVERSION -DLIBDIR -DSOURCE_DIR
# -DCPACK -DDPKG_DEB -DLINTIAN -DPKG_CONFIG -DBASH -DMAN -DCXX
# -DENGINE -DFDNORMAL -DFDEXERCISE -DFDDISCOVER (1 when the build has them) -DWEB_DIR
# -DPYTHON (the interpreter, when the build has the module) -DPYTHON_DIR

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../install/run.cmake)

set(root ${WORKDIR}/root)
set(usr ${root}/usr)
set(examples ${SOURCE_DIR}/examples)
set(programs keyfind fdfamily)
if(FDNORMAL)
  list(APPEND programs fdnormal)
endif()
# Programs that read no input: checked with a run of their own.
set(exercise_programs)
if(FDEXERCISE)
  list(APPEND exercise_programs fdexercise)
endif()

if(MODE STREQUAL "build")
  file(REMOVE_RECURSE ${WORKDIR})
  set(config_args)
  if(CONFIG)
    set(config_args -C ${CONFIG})
  endif()
  run("cpack" ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake
      -B ${WORKDIR}/out ${config_args})
  file(GLOB debs ${WORKDIR}/out/fdkeys_${VERSION}_*.deb)
  file(GLOB tarballs ${WORKDIR}/out/fdkeys-${VERSION}-*.tar.gz)
  list(LENGTH debs deb_count)
  list(LENGTH tarballs tarball_count)
  if(NOT deb_count EQUAL 1 OR NOT tarball_count EQUAL 1)
    file(GLOB written RELATIVE ${WORKDIR}/out ${WORKDIR}/out/*)
    message(FATAL_ERROR "expected fdkeys_${VERSION}_<arch>.deb and "
                        "fdkeys-${VERSION}-<system>.tar.gz, got: ${written}")
  endif()
  run("unpacking the .deb" ${DPKG_DEB} -x ${debs} ${root})
  file(MAKE_DIRECTORY ${WORKDIR}/tgz)
  run("unpacking the tarball" ${CMAKE_COMMAND} -E chdir ${WORKDIR}/tgz
      ${CMAKE_COMMAND} -E tar xzf ${tarballs})
  file(GLOB tgz_top ${WORKDIR}/tgz/*)

  # What the user was promised, in both packages.
  set(files
      include/fdkeys/fdsetio.h ${LIBDIR}/libfdlib.a
      ${LIBDIR}/cmake/fdkeys/fdkeysConfig.cmake
      ${LIBDIR}/cmake/fdkeys/fdkeysConfigVersion.cmake
      ${LIBDIR}/cmake/fdkeys/fdkeys-targets.cmake
      ${LIBDIR}/pkgconfig/fdkeys.pc
      share/doc/fdkeys/copyright share/doc/fdkeys/changelog.gz)
  foreach(prog IN LISTS programs exercise_programs)
    list(APPEND files bin/${prog} share/man/man1/${prog}.1.gz)
  endforeach()
  if(ENGINE)
    list(APPEND files include/fdkeys/keys.h include/fdkeys/from_library.h
         ${LIBDIR}/libfdengine.a ${LIBDIR}/libfdengine_adapter.a)
  endif()
  if(FDNORMAL)
    list(APPEND files share/bash-completion/completions/fdnormal)
  endif()
  if(FDEXERCISE)
    list(APPEND files share/bash-completion/completions/fdexercise)
  endif()
  if(FDDISCOVER)  # reads tables, not textbook.fd: not among `programs`
    list(APPEND files bin/fddiscover share/man/man1/fddiscover.1.gz
         share/bash-completion/completions/fddiscover)
  endif()
  if(WEB_DIR)
    list(APPEND files share/fdkeys/web/index.html)
  endif()
  if(PYTHON)
    list(APPEND files ${PYTHON_DIR}/fdkeys/__init__.py)
  endif()
  foreach(file IN LISTS files)
    foreach(top ${usr} ${tgz_top})
      if(NOT EXISTS ${top}/${file})
        message(SEND_ERROR "${file} is missing under ${top}")
      endif()
    endforeach()
  endforeach()
  file(GLOB_RECURSE in_deb RELATIVE ${usr} ${usr}/*)
  file(GLOB_RECURSE in_tgz RELATIVE ${tgz_top} ${tgz_top}/*)
  if(NOT in_deb STREQUAL in_tgz)
    message(SEND_ERROR "the packages differ:\n.deb:\n${in_deb}\n"
                       ".tar.gz:\n${in_tgz}")
  endif()

  # The control fields apt shows and resolves.
  run("reading the control file" ${DPKG_DEB} -f ${debs})
  set(control "${out}")
  foreach(field "Package: fdkeys" "Version: ${VERSION}"
                "Depends: [^\n]*libc6" "Depends: [^\n]*libstdc\\+\\+6"
                "Depends: [^\n]*libgcc-s1" "Description: [^\n]+\n [^\n]+"
                "Maintainer: [^\n]+ <[^\n]+@[^\n]+>" "Section: [a-z]+")
    if(NOT control MATCHES "(^|\n)${field}")
      message(SEND_ERROR "control file lacks '${field}':\n${control}")
    endif()
  endforeach()

  # One version: the CMake package and the change log say it too.
  file(READ ${usr}/${LIBDIR}/cmake/fdkeys/fdkeysConfigVersion.cmake text)
  if(NOT text MATCHES "set\\(PACKAGE_VERSION \"${VERSION}\"\\)")
    message(SEND_ERROR "fdkeysConfigVersion.cmake is not version ${VERSION}")
  endif()
  file(READ ${SOURCE_DIR}/CHANGELOG.md text)
  if(NOT text MATCHES "^# [^\n]*\n\n## ${VERSION} ")
    message(SEND_ERROR "CHANGELOG.md does not open with ${VERSION}")
  endif()
  return()
endif()

file(GLOB debs ${WORKDIR}/out/fdkeys_${VERSION}_*.deb)
set(scratch ${WORKDIR}/${MODE})
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})

if(MODE STREQUAL "lintian")
  execute_process(COMMAND ${LINTIAN} --fail-on error ${debs}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "lintian:\n${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian failed (${rc}):\n${out}\n${err}")
  endif()
  return()
endif()

if(MODE STREQUAL "programs")
  foreach(prog IN LISTS exercise_programs)
    execute_process(COMMAND ${usr}/bin/${prog} --seed 7 --form 2NF
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    file(READ ${SOURCE_DIR}/tests/fdexercise/cases/seed7-2nf.out expected)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
      message(SEND_ERROR "${prog} --seed 7 --form 2NF gave ${rc}:\n${out}${err}")
    endif()
  endforeach()
  foreach(prog IN LISTS programs exercise_programs)
    set(program ${usr}/bin/${prog})
    execute_process(COMMAND ${program} --version RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "${prog} ${VERSION}\n")
      message(SEND_ERROR "${prog} --version gave ${rc}: ${out}${err}")
    endif()
    # The same comparison as the example tests, on the unpacked program.
    if(NOT prog IN_LIST exercise_programs)
      run("${prog} on textbook.fd" ${CMAKE_COMMAND}
          -DPROGRAM=${program} -DINPUT=${examples}/textbook.fd
          -DEXPECTED=${examples}/expected/textbook.${prog}.out
          -DWORKDIR=${scratch}
          -P ${SOURCE_DIR}/tests/golden/run_golden.cmake)
    endif()

    set(page ${usr}/share/man/man1/${prog}.1.gz)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80
                            ${MAN} --warnings=all -l ${page}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "\n +${prog} ")
      message(SEND_ERROR "man -l ${page} gave ${rc}:\n${err}\n${out}")
    endif()
    if(NOT out MATCHES "\nfdkeys ${VERSION} +[^\n]*[A-Z]+\\(1\\)\n*$")
      message(SEND_ERROR "the footer of ${prog}(1) does not name fdkeys "
                         "${VERSION}:\n${out}")
    endif()
  endforeach()
  return()
endif()

if(MODE STREQUAL "pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} ${usr}/${LIBDIR}/pkgconfig)
  unset(ENV{PKG_CONFIG_PATH})
  run("pkg-config --modversion" ${PKG_CONFIG} --modversion fdkeys)
  if(NOT out STREQUAL "${VERSION}\n")
    message(SEND_ERROR "pkg-config says version ${out}")
  endif()
  run("pkg-config --cflags" ${PKG_CONFIG} --cflags fdkeys)
  separate_arguments(cflags UNIX_COMMAND "${out}")
  run("pkg-config --libs" ${PKG_CONFIG} --libs fdkeys)
  separate_arguments(libs UNIX_COMMAND "${out}")

  set(consumer ${SOURCE_DIR}/tests/install)
  set(cases "attributes\;main.cpp\;${consumer}/consumer.in\;${consumer}/consumer.out")
  if(ENGINE)
    list(APPEND cases "keys\;keys.cpp\;${examples}/textbook.fd\;${consumer}/keys.out")
  endif()
  foreach(case IN LISTS cases)
    list(GET case 0 name)
    list(GET case 1 source)
    list(GET case 2 input)
    list(GET case 3 expected_file)
    run("compiling ${source} with pkg-config's flags" ${CXX} -std=c++17
        ${cflags} ${consumer}/consumer/${source} -o ${scratch}/${name} ${libs})
    execute_process(COMMAND ${scratch}/${name} INPUT_FILE ${input}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    file(READ ${expected_file} expected)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
      message(SEND_ERROR "${name} gave status ${rc}\nstdout:\n${out}\n"
                         "stderr:\n${err}\nexpected stdout:\n${expected}")
    endif()
  endforeach()
  return()
endif()

if(MODE STREQUAL "completion")
  # Each case: the words typed (the last one is being completed; a line
  # that ends in a blank completes an empty word), then ":" and the
  # completions expected, sorted and "|"-separated.
  set(cases
    "fdnormal --ma:--max-keys"
    "fdnormal --k:--keys"
    "fdnormal --keys --k:"
    "fdnormal --closure A --clo:--closure"
    "fdnormal --max-keys :"
    "fdnormal --max-keys = :"
    "fdnormal sch:schema.fd")
  file(TOUCH ${scratch}/schema.fd)
  execute_process(COMMAND ${usr}/bin/fdnormal --help OUTPUT_VARIABLE help)
  string(REGEX MATCHALL "--[a-z][a-z-]*" help_options "${help}")
  list(REMOVE_DUPLICATES help_options)
  list(SORT help_options)
  list(JOIN help_options "|" help_options)
  list(APPEND cases "fdnormal --:${help_options}")

  set(script [=[
set -u
source "$1" || exit 1
complete -p fdnormal
status=0
while IFS=: read -r line expected; do
  read -r -a COMP_WORDS <<< "$line"
  if [[ $line == *' ' ]]; then COMP_WORDS+=(''); fi
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _fdnormal
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" |
         LC_ALL=C sort | paste -sd '|')
  if [[ $got != "$expected" ]]; then
    echo "'$line' completes to '$got', expected '$expected'"
    status=1
  fi
done
exit $status
]=])
  string(REPLACE ";" "\n" input "${cases}")
  file(WRITE ${scratch}/cases "${input}\n")
  execute_process(COMMAND ${BASH} --norc --noprofile -c "${script}" bash
                          ${usr}/share/bash-completion/completions/fdnormal
                  WORKING_DIRECTORY ${scratch} INPUT_FILE ${scratch}/cases
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^complete -F _fdnormal fdnormal\n")
    message(FATAL_ERROR "completion (${rc}):\n${out}\n${err}")
  endif()

  # fdexercise's, by the same script.
  if(FDEXERCISE)
    file(MAKE_DIRECTORY ${scratch}/sheets)
    set(cases
      "fdexercise --fo:--form"
      "fdexercise --form :1NF|2NF|3NF|BCNF"
      "fdexercise --form = B:BCNF"
      "fdexercise --seed :"
      "fdexercise --seed 7 --se:"
      "fdexercise --output-dir sh:sheets"
      "fdexercise --:--attributes|--count|--dependencies|--form|--help|--keys|--output-dir|--seed|--version")
    string(REPLACE ";" "\n" input "${cases}")
    file(WRITE ${scratch}/exercise_cases "${input}\n")
    string(REPLACE "fdnormal" "fdexercise" exercise_script "${script}")
    execute_process(COMMAND ${BASH} --norc --noprofile -c "${exercise_script}"
                            bash ${usr}/share/bash-completion/completions/fdexercise
                    WORKING_DIRECTORY ${scratch}
                    INPUT_FILE ${scratch}/exercise_cases
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "^complete -F _fdexercise fdexercise\n")
      message(FATAL_ERROR "fdexercise completion (${rc}):\n${out}\n${err}")
    endif()
  endif()
  return()
endif()

if(MODE STREQUAL "python")
  # Isolated (-I): no PYTHONPATH, no user site; the unpacked tree goes
  # first on the path, ahead of any fdkeys installed on this machine.
  file(WRITE ${scratch}/check.py [=[
import json, sys
where, example, expected, version = sys.argv[1:]
sys.path.insert(0, where)
import fdkeys
assert fdkeys.__file__.startswith(where), fdkeys.__file__
assert fdkeys.__version__ == version, fdkeys.__version__
with open(example) as text, open(expected) as report:
    assert fdkeys.analyse(text.read()) == json.load(report)
]=])
  file(GLOB modules ${usr}/${PYTHON_DIR}/fdkeys/_fdkeys*.so)
  if(NOT modules)
    message(FATAL_ERROR "no extension under ${usr}/${PYTHON_DIR}/fdkeys")
  endif()
  run("importing the unpacked module" ${PYTHON} -I ${scratch}/check.py
      ${usr}/${PYTHON_DIR} ${examples}/university.fd
      ${examples}/expected/university.fdnormal.json ${VERSION})
  return()
endif()

message(FATAL_ERROR "unknown MODE '${MODE}'")
