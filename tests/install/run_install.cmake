# Installs the built project into a staging prefix, checks what lands where,
# then configures, builds and runs the consumer project against it.
#
# -DBUILD_DIR -DCONFIG -DSTAGE -DWORKDIR -DCONSUMER -DGENERATOR -DMAKE_PROGRAM
# -DCXX -DCXX_FLAGS -DLINKER_FLAGS -DPOOL -DVERSION -DLIBDIR -DBINDIR
# -DINCLUDEDIR -DMANDIR

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${STAGE} ${WORKDIR})
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} ${config_args}
    --prefix ${STAGE})

foreach(file
    ${BINDIR}/keyfind ${BINDIR}/fdfamily
    ${MANDIR}/man1/keyfind.1 ${MANDIR}/man1/fdfamily.1
    ${LIBDIR}/libfdlib.a
    ${INCLUDEDIR}/fdkeys/fdsetio.h ${INCLUDEDIR}/fdkeys/program.h
    ${LIBDIR}/cmake/fdkeys/fdkeysConfig.cmake
    ${LIBDIR}/cmake/fdkeys/fdkeysConfigVersion.cmake)
  if(NOT EXISTS ${STAGE}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The installed programs are the real ones.
foreach(prog keyfind fdfamily)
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
    -DCMAKE_PREFIX_PATH=${STAGE} -DEXPECT_PREFIX=${STAGE} -DEXPECT_POOL=${POOL})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORKDIR})

execute_process(COMMAND ${WORKDIR}/attributes
                INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/consumer.in
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${CMAKE_CURRENT_LIST_DIR}/consumer.out expected)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "consumer gave status ${rc}\nstdout:\n${out}\n"
                      "stderr:\n${err}\nexpected stdout:\n${expected}")
endif()
