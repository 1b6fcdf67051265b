# Installs the built project into a staging prefix, checks what lands where,
# then configures, builds and runs the consumer project against it.
#
# -DBUILD_DIR -DCONFIG -DSTAGE -DWORKDIR -DCONSUMER -DGENERATOR -DMAKE_PROGRAM
# -DCXX -DCXX_FLAGS -DLINKER_FLAGS -DPOOL -DVERSION -DLIBDIR -DBINDIR
# -DINCLUDEDIR -DMANDIR -DENGINE -DFDNORMAL -DFDEXERCISE -DFDDISCOVER (1 when this build
# has them)
# -DEXAMPLES_DIR

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE ${STAGE} ${WORKDIR})
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} ${config_args}
    --prefix ${STAGE})

set(programs keyfind fdfamily)
set(files
    ${LIBDIR}/libfdlib.a
    ${INCLUDEDIR}/fdkeys/fdsetio.h ${INCLUDEDIR}/fdkeys/program.h
    ${INCLUDEDIR}/fdkeys/filter.h
    ${LIBDIR}/cmake/fdkeys/fdkeysConfig.cmake
    ${LIBDIR}/cmake/fdkeys/fdkeysConfigVersion.cmake
    ${LIBDIR}/pkgconfig/fdkeys.pc)
if(ENGINE)
  list(APPEND files ${LIBDIR}/libfdengine.a ${LIBDIR}/libfdengine_adapter.a
       ${INCLUDEDIR}/fdkeys/keys.h ${INCLUDEDIR}/fdkeys/from_library.h)
endif()
if(FDNORMAL)
  list(APPEND programs fdnormal)
  list(APPEND files share/bash-completion/completions/fdnormal)
endif()
if(FDEXERCISE)
  list(APPEND programs fdexercise)
  list(APPEND files share/bash-completion/completions/fdexercise)
endif()
if(FDDISCOVER)
  list(APPEND programs fddiscover)
  list(APPEND files share/bash-completion/completions/fddiscover)
endif()
foreach(prog IN LISTS programs)
  list(APPEND files ${BINDIR}/${prog})
  if(EXISTS ${STAGE}/${MANDIR}/man1/${prog}.1)  # without gzip at build time
    list(APPEND files ${MANDIR}/man1/${prog}.1)
  else()
    list(APPEND files ${MANDIR}/man1/${prog}.1.gz)
  endif()
endforeach()
foreach(file IN LISTS files)
  if(NOT EXISTS ${STAGE}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The installed programs are the real ones, of this version.
foreach(prog IN LISTS programs)
  execute_process(COMMAND ${STAGE}/${BINDIR}/${prog} --version
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${prog} ${VERSION}\n")
    message(FATAL_ERROR "installed ${prog} --version gave ${rc}: ${out}")
  endif()
endforeach()

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORKDIR}
    -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${STAGE} -DEXPECT_PREFIX=${STAGE} -DEXPECT_POOL=${POOL}
    -DEXPECT_ENGINE=${ENGINE})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORKDIR})

# consume(<program> <input> <expected stdout>)
function(consume program input expected_file)
  execute_process(COMMAND ${WORKDIR}/${program} INPUT_FILE ${input}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(READ ${expected_file} expected)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
    message(FATAL_ERROR "consumer ${program} gave status ${rc}\n"
                        "stdout:\n${out}\nstderr:\n${err}\n"
                        "expected stdout:\n${expected}")
  endif()
endfunction()
consume(attributes ${CMAKE_CURRENT_LIST_DIR}/consumer.in
        ${CMAKE_CURRENT_LIST_DIR}/consumer.out)
if(ENGINE)
  consume(keys ${EXAMPLES_DIR}/textbook.fd ${CMAKE_CURRENT_LIST_DIR}/keys.out)
endif()
