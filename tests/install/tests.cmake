# Installs this build into a staging prefix and builds a separate project
# against it with find_package(fdkeys): the install rules and the exported
# package work from outside the source tree, for fdlib and the engine.
add_test(NAME install.consumer
         COMMAND ${CMAKE_COMMAND}
           -DBUILD_DIR=${PROJECT_BINARY_DIR}
           -DCONFIG=$<CONFIG>
           -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/install/stage
           -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/install/consumer
           -DCONSUMER=${CMAKE_CURRENT_LIST_DIR}/consumer
           -DGENERATOR=${CMAKE_GENERATOR}
           -DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
           -DCXX=${CMAKE_CXX_COMPILER}
           "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
           "-DLINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
           -DPOOL=$<IF:$<BOOL:${FDKEYS_POOL}>,ON,OFF>
           -DVERSION=${PROJECT_VERSION}
           -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
           -DBINDIR=${CMAKE_INSTALL_BINDIR}
           -DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
           -DMANDIR=${CMAKE_INSTALL_MANDIR}
           -DENGINE=$<TARGET_EXISTS:fdengine_adapter>
           -DFDNORMAL=$<TARGET_EXISTS:fdnormal>
           -DFDEXERCISE=$<TARGET_EXISTS:fdexercise>
           -DFDDISCOVER=$<TARGET_EXISTS:fddiscover>
           -DEXAMPLES_DIR=${PROJECT_SOURCE_DIR}/examples
           -P ${CMAKE_CURRENT_LIST_DIR}/run_install.cmake)
