# Script (cmake -P) behind the package tests (cmake/RuxdiPackageTests.cmake).
#   -DSTEP=install    installs the build tree BUILD_DIR into PREFIX (emptied first) and
#                     checks the layout: headers, libraries, the Linux link name and SONAME,
#                     the CMake package and ruxdi.pc.
#   -DSTEP=cmake      builds the consumer project SOURCE_DIR in WORK_DIR against PREFIX with
#                     find_package(ruxdi CONFIG REQUIRED), then runs its two programs.
#   -DSTEP=pkgconfig  compiles the same two programs with the flags pkg-config gives for
#                     ruxdi.pc in PREFIX (and TARGET_FLAG, a cross compiler's target), then
#                     runs them.
#   -DSTEP=subdirectory, -DSTEP=fetchcontent
#                     builds the consumer project SOURCE_DIR in WORK_DIR, which builds ruxdi's
#                     source tree RUXDI_SOURCE as part of itself (add_subdirectory, or
#                     FetchContent from that tree), without GoogleTest, then runs its programs.
# The consumers are built with the compilers, flags and toolchain file of the build under
# test, and run through its emulator (Wine, qemu-user) where it has one; Windows programs
# find the installed DLLs only (WINEPATH: the DLLs the consumer built, for the two in-tree
# steps); on Linux the libraries are found through RPATH (CMake) or LD_LIBRARY_PATH
# (pkg-config).
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " cmd)
        message(FATAL_ERROR "Failed (${rc}): ${cmd}\n${out}\n${err}")
    endif()
    if(out)
        message(STATUS "${out}")
    endif()
endfunction()

function(expect_file path)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "Not installed: ${PREFIX}/${path}")
    endif()
endfunction()

# Runs the consumer programs of WORK_DIR.
function(run_consumers)
    if(WINEPATH)
        set(ENV{RUXDI_WINEPATH} "${WINEPATH}")
    endif()
    if(PREFIX AND NOT WINEPATH)
        # Passed on by an emulator (qemu-user) to the program's own dynamic loader.
        set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")
    endif()
    foreach(program consumer_c consumer_cpp)
        set(exe "${WORK_DIR}/${program}${SUFFIX}")
        if(NOT EXISTS "${exe}")
            message(FATAL_ERROR "Not built: ${exe}")
        endif()
        run(${EMULATOR} "${exe}")
    endforeach()
endfunction()

# Configures the consumer project SOURCE_DIR in an empty WORK_DIR with the compilers, flags
# and toolchain of the build under test and the extra arguments given, builds it (in
# parallel when CMAKE_BUILD_PARALLEL_LEVEL says so) and runs its programs.
function(build_and_run_consumer)
    file(REMOVE_RECURSE "${WORK_DIR}")
    set(args -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}"
             -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
             "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
             "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}" ${ARGN})
    if(TOOLCHAIN_FILE)
        list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
    endif()
    run(${CMAKE_COMMAND} ${args})
    run(${CMAKE_COMMAND} --build "${WORK_DIR}")
    run_consumers()
endfunction()

if(WINEPATH)
    set(SUFFIX ".exe")
else()
    set(SUFFIX "")
endif()

if(STEP STREQUAL "install")
    file(REMOVE_RECURSE "${PREFIX}")
    if(CONFIG)
        run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --config "${CONFIG}")
    else()
        run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")
    endif()
    expect_file(include/ruxdi.h)
    expect_file(include/ruxcore.h)
    expect_file(${LIBDIR}/cmake/ruxdi/ruxdiConfig.cmake)
    expect_file(${LIBDIR}/cmake/ruxdi/ruxdiConfigVersion.cmake)
    expect_file(${LIBDIR}/cmake/ruxdi/ruxdiTargets.cmake)
    expect_file(${LIBDIR}/pkgconfig/ruxdi.pc)
    if(PLATFORM STREQUAL "pe")
        expect_file(bin/${FILE_NAME})
        expect_file(bin/ruxcore.dll)
        expect_file(${LIBDIR}/libruxdi.dll.a)
        expect_file(${LIBDIR}/libruxcore.dll.a)
    else()
        expect_file(${LIBDIR}/${FILE_NAME})
        expect_file(${LIBDIR}/libruxcore.so)
        set(link "${PREFIX}/${LIBDIR}/libruxdi.so")
        if(NOT IS_SYMLINK "${link}")
            message(FATAL_ERROR "${link} is not a symbolic link")
        endif()
        file(READ_SYMLINK "${link}" target)
        if(NOT target STREQUAL FILE_NAME)
            message(FATAL_ERROR "${link} points to ${target}, not ${FILE_NAME}")
        endif()
        execute_process(COMMAND objdump -p "${PREFIX}/${LIBDIR}/${FILE_NAME}"
                        OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0 OR NOT dyn MATCHES "SONAME +([^\n]+)")
            message(FATAL_ERROR "No SONAME in ${FILE_NAME}")
        endif()
        if(NOT CMAKE_MATCH_1 STREQUAL FILE_NAME)
            message(FATAL_ERROR "SONAME of ${FILE_NAME} is ${CMAKE_MATCH_1}")
        endif()
    endif()
elseif(STEP STREQUAL "cmake")
    set(extra -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    if(TOOLCHAIN_FILE)
        # A cross build searches below its root paths only; the prefix is one of them.
        list(APPEND extra -DCMAKE_FIND_ROOT_PATH=${PREFIX})
    endif()
    build_and_run_consumer(${extra})
elseif(STEP STREQUAL "subdirectory" OR STEP STREQUAL "fetchcontent")
    # The library's own link flags as well (-m32), and the outer build's warning policy.
    # GoogleTest disabled: a find_package(GTest REQUIRED) would fail the configuration.
    build_and_run_consumer(-DRUXDI_CONSUMER_HOW=${STEP} -DRUXDI_SOURCE=${RUXDI_SOURCE}
        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}"
        -DRUXDI_WERROR=${WERROR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
elseif(STEP STREQUAL "pkgconfig")
    if(NOT PKG_CONFIG)
        message(FATAL_ERROR "pkg-config not found")
    endif()
    file(REMOVE_RECURSE "${WORK_DIR}")
    file(MAKE_DIRECTORY "${WORK_DIR}")
    # Only the installed package: no system .pc files.
    set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    foreach(what cflags libs)
        execute_process(COMMAND ${PKG_CONFIG} --${what} ruxdi RESULT_VARIABLE rc
                        OUTPUT_VARIABLE flags_${what} OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "pkg-config --${what} ruxdi failed")
        endif()
        separate_arguments(flags_${what} UNIX_COMMAND "${flags_${what}}")
    endforeach()
    # TARGET_FLAG: the target of a compiler for several (clang --target=...), which the
    # toolchain file gives the other steps.
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${TARGET_FLAG}")
    separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${TARGET_FLAG}")
    separate_arguments(ld_flags UNIX_COMMAND "${EXE_LINKER_FLAGS}")
    if(NOT SUFFIX)
        set(dl -ldl)
    endif()
    run(${C_COMPILER} ${c_flags} ${flags_cflags} "${SOURCE_DIR}/consumer.c" ${ld_flags}
        ${flags_libs} ${dl} -o "${WORK_DIR}/consumer_c${SUFFIX}")
    run(${CXX_COMPILER} ${cxx_flags} -std=c++17 ${flags_cflags} "${SOURCE_DIR}/consumer.cpp"
        ${ld_flags} ${flags_libs} ${dl} -o "${WORK_DIR}/consumer_cpp${SUFFIX}")
    run_consumers()
else()
    message(FATAL_ERROR "STEP must be install, cmake, pkgconfig, subdirectory or fetchcontent")
endif()
