# Cross-builds the plug-in library for 64-bit Windows and checks the DLL's export table.
#   -DSOURCE_DIR -DBINARY_DIR -DTOOLCHAIN -DGENERATOR [-DMAKE_PROGRAM] -DCHECK_SCRIPT -DEXPECTED
find_program(_cxx x86_64-w64-mingw32-g++-posix)
find_program(_objdump x86_64-w64-mingw32-objdump)
if(NOT _cxx OR NOT _objdump)
    message("SKIPPED: the mingw-w64 cross compiler (g++-mingw-w64-x86-64-posix) is not installed")
    return()
endif()

set(_configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if(MAKE_PROGRAM)
    list(APPEND _configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
execute_process(COMMAND ${_configure} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "configuring the Windows build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the Windows build failed")
endif()

set(_dll ${BINARY_DIR}/bin/kestrel_plugin.dll)
if(NOT EXISTS ${_dll})
    message(FATAL_ERROR "the Windows build made no ${_dll}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DFORMAT=pe -DTOOL=${_objdump} -DFILE=${_dll}
                        -DEXPECTED=${EXPECTED} -P ${CHECK_SCRIPT}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the DLL's export table is wrong")
endif()
