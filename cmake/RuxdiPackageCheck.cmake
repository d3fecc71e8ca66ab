# Script (cmake -P) behind the package tests (cmake/RuxdiPackageTests.cmake).
#   -DSTEP=install    installs the build tree BUILD_DIR into PREFIX (emptied first) and
#                     checks the layout: headers, libraries, the Linux link names, SONAMEs
#                     and search path (LIBRARY_TYPE=STATIC: the two archives and no shared
#                     library), the CMake package and ruxdi.pc; then TOOL (ruxrs), run from
#                     there, and with MAN_PAGE its man page.
#   -DSTEP=cmake      builds the consumer project SOURCE_DIR in WORK_DIR against PREFIX with
#                     find_package(ruxdi CONFIG REQUIRED), then runs its two programs.
#   -DSTEP=pkgconfig  compiles the same two programs with the flags pkg-config gives for
#                     ruxdi.pc in PREFIX (with --static for a static build, and TARGET_FLAG,
#                     a cross compiler's target), then runs them.
#   -DSTEP=subdirectory, -DSTEP=fetchcontent
#                     builds the consumer project SOURCE_DIR in WORK_DIR, which builds ruxdi's
#                     source tree RUXDI_SOURCE as part of itself (add_subdirectory, or
#                     FetchContent from that tree), without GoogleTest, then runs its programs
#                     and checks from the compile commands that ruxdi's sources were
#                     optimised with BUILD_TYPE empty and the consumer's own left alone.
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
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_file path)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "Not installed: ${PREFIX}/${path}")
    endif()
endfunction()

# The symbolic link <name> in PREFIX/LIBDIR points to <target> beside it.
function(expect_link name target)
    set(link "${PREFIX}/${LIBDIR}/${name}")
    if(NOT IS_SYMLINK "${link}")
        message(FATAL_ERROR "${link} is not a symbolic link")
    endif()
    file(READ_SYMLINK "${link}" to)
    if(NOT to STREQUAL target)
        message(FATAL_ERROR "${link} points to ${to}, not ${target}")
    endif()
endfunction()

# The file <name> in PREFIX/LIBDIR is a shared library whose SONAME is its own name; <out>
# gets its dynamic section as objdump prints it.
function(expect_soname name out)
    execute_process(COMMAND objdump -p "${PREFIX}/${LIBDIR}/${name}" OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT dyn MATCHES "SONAME +([^\n]+)")
        message(FATAL_ERROR "No SONAME in ${name}")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL name)
        message(FATAL_ERROR "SONAME of ${name} is ${CMAKE_MATCH_1}")
    endif()
    if(IS_SYMLINK "${PREFIX}/${LIBDIR}/${name}")
        message(FATAL_ERROR "${name} is a symbolic link, not the library itself")
    endif()
    set(${out} "${dyn}" PARENT_SCOPE)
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
    set(configure_output "${run_output}" PARENT_SCOPE)
    run(${CMAKE_COMMAND} --build "${WORK_DIR}")
    run_consumers()
endfunction()

# The optimisation options (-O...) of each compile command in WORK_DIR's
# compile_commands.json against the build type BUILD_TYPE of the consumer project: with no
# build type, ruxdi's kernels and core library compiled with -O2 or -O3 (the last -O option
# counts) and the consumer's own programs with none, their flags untouched; with a build
# type, ruxdi's sources compiled with exactly the options of the consumer's C++ program.
function(check_optimisation)
    file(READ "${WORK_DIR}/compile_commands.json" json)
    string(JSON count LENGTH "${json}")
    math(EXPR last "${count} - 1")
    set(library_files "")
    set(library_options "")
    set(problems "")
    foreach(i RANGE ${last})
        string(JSON file GET "${json}" ${i} file)
        string(JSON command GET "${json}" ${i} command)
        string(REGEX MATCHALL " -O[^ ]*" options " ${command}")
        string(REPLACE " " "" options "${options}")
        get_filename_component(name "${file}" NAME)
        string(FIND "${file}" "${RUXDI_SOURCE}/src/rs/kernels/" in_kernels)
        if(in_kernels EQUAL 0 OR file STREQUAL "${RUXDI_SOURCE}/ruxcore/ruxcore.cpp")
            list(APPEND library_files "${name}")
            list(POP_BACK options level)
            if(BUILD_TYPE STREQUAL "" AND NOT level MATCHES "^-O[23]$")
                list(APPEND problems "${name} compiled with '${level}', not -O2 or -O3")
            endif()
            list(APPEND library_options "${name}:${level}")
        elseif(name STREQUAL "consumer.c" OR name STREQUAL "consumer.cpp")
            if(BUILD_TYPE STREQUAL "" AND options)
                list(APPEND problems "the consumer's ${name} compiled with ${options}: its flags were changed")
            endif()
            if(name STREQUAL "consumer.cpp")
                list(POP_BACK options consumer_level)
            endif()
        endif()
    endforeach()
    if(NOT library_files)
        list(APPEND problems "no compile command of ruxdi's kernels or core library")
    endif()
    if(NOT BUILD_TYPE STREQUAL "")
        foreach(entry IN LISTS library_options)
            string(REGEX REPLACE "^[^:]*:" "" level "${entry}")
            if(NOT level STREQUAL consumer_level)
                list(APPEND problems "${entry}: not the build type's '${consumer_level}'")
            endif()
        endforeach()
    endif()
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Optimisation of the in-tree build (build type '${BUILD_TYPE}'):\n  ${text}")
    endif()
    list(LENGTH library_files n)
    message(STATUS "Optimisation options as expected for build type '${BUILD_TYPE}' (${n} library files)")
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
    expect_file(include/ruxdi.hpp)
    expect_file(include/ruxcore.h)
    expect_file(${LIBDIR}/cmake/ruxdi/ruxdiConfig.cmake)
    expect_file(${LIBDIR}/cmake/ruxdi/ruxdiConfigVersion.cmake)
    expect_file(${LIBDIR}/cmake/ruxdi/ruxdiTargets.cmake)
    expect_file(${LIBDIR}/pkgconfig/ruxdi.pc)
    if(LIBRARY_TYPE STREQUAL "STATIC")
        # The archives under their usual names, and no shared library beside them.
        expect_file(${LIBDIR}/libruxdi.a)
        expect_file(${LIBDIR}/libruxcore.a)
        file(GLOB shared "${PREFIX}/${LIBDIR}/*.so*" "${PREFIX}/${LIBDIR}/*.dll*" "${PREFIX}/bin/*.dll")
        if(shared)
            message(FATAL_ERROR "A static build installed shared libraries: ${shared}")
        endif()
    elseif(PLATFORM STREQUAL "pe")
        expect_file(bin/${FILE_NAME})
        expect_file(bin/ruxcore.dll)
        expect_file(${LIBDIR}/libruxdi.dll.a)
        expect_file(${LIBDIR}/libruxcore.dll.a)
    else()
        # ruxdi: the real file is its SONAME, the link name libruxdi.so beside it. The core
        # library: SONAME libruxcore.so.<major>, a file of that name with the link name
        # libruxcore.so; ruxdi needs it under that name and looks in its own directory.
        set(core_soname libruxcore.so.${CORE_SOVERSION})
        expect_link(libruxdi.so ${FILE_NAME})
        expect_link(libruxcore.so ${core_soname})
        expect_soname(${FILE_NAME} ruxdi_dynamic)
        expect_soname(${core_soname} core_dynamic)
        if(NOT ruxdi_dynamic MATCHES "NEEDED +${core_soname}\n")
            message(FATAL_ERROR "${FILE_NAME} does not need ${core_soname}:\n${ruxdi_dynamic}")
        endif()
        if(NOT ruxdi_dynamic MATCHES "R(UN)?PATH +\\$ORIGIN\n")
            message(FATAL_ERROR "${FILE_NAME} does not look for the core library in its own directory")
        endif()
    endif()
    if(TOOL)
        # The tool, run from the installed tree alone: on Linux it finds the library through
        # its own search path and the library the core library; on Windows the DLLs lie
        # beside it.
        expect_file(${BINDIR}/${TOOL})
        unset(ENV{LD_LIBRARY_PATH})
        if(WINEPATH)
            set(ENV{RUXDI_WINEPATH} "${WINEPATH}")
        endif()
        run(${EMULATOR} "${PREFIX}/${BINDIR}/${TOOL}" --version)
        if(NOT run_output MATCHES "^ruxrs ${VERSION} .*library ${FILE_NAME}: version")
            message(FATAL_ERROR "The installed ${TOOL} --version says:\n${run_output}")
        endif()
    endif()
    if(MAN_PAGE)
        expect_file(${MANDIR}/man1/ruxrs.1)
        file(READ "${PREFIX}/${MANDIR}/man1/ruxrs.1" man)
        # Its title, the tool's version, and the section on each command.
        if(NOT man MATCHES "\n\\.TH RUXRS \"1\"" OR NOT man MATCHES "${VERSION}"
           OR NOT man MATCHES "\n\\.SH COMMANDS\n\\.SS \"ruxrs create\"")
            message(FATAL_ERROR "ruxrs.1 is not the tool's man page:\n${man}")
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
    # A static build under test: the consumer asks for static libraries as well.
    set(library_type "")
    if(LIBRARY_TYPE STREQUAL "STATIC")
        set(library_type -DBUILD_SHARED_LIBS=OFF)
    endif()
    # The library's own link flags as well (-m32), and the outer build's warning policy.
    # GoogleTest disabled: a find_package(GTest REQUIRED) would fail the configuration.
    build_and_run_consumer(-DRUXDI_CONSUMER_HOW=${STEP} -DRUXDI_SOURCE=${RUXDI_SOURCE}
        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}"
        -DRUXDI_WERROR=${WERROR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ${library_type}
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
    check_optimisation()
    # The one line that says ruxdi optimises its own sources, only when it does.
    string(FIND "${configure_output}" "ruxdi: no build type given" said)
    if(BUILD_TYPE STREQUAL "" AND said EQUAL -1)
        message(FATAL_ERROR "The configuration did not say that ruxdi is compiled optimised")
    elseif(NOT BUILD_TYPE STREQUAL "" AND NOT said EQUAL -1)
        message(FATAL_ERROR "The configuration claims no build type was given: ${BUILD_TYPE}")
    endif()
elseif(STEP STREQUAL "pkgconfig")
    if(NOT PKG_CONFIG)
        message(FATAL_ERROR "pkg-config not found")
    endif()
    file(REMOVE_RECURSE "${WORK_DIR}")
    file(MAKE_DIRECTORY "${WORK_DIR}")
    # Only the installed package: no system .pc files.
    set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    # A static library's own dependencies are its private ones: --static.
    set(static "")
    if(LIBRARY_TYPE STREQUAL "STATIC")
        set(static --static)
    endif()
    foreach(what cflags libs)
        execute_process(COMMAND ${PKG_CONFIG} ${static} --${what} ruxdi RESULT_VARIABLE rc
                        OUTPUT_VARIABLE flags_${what} OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "pkg-config ${static} --${what} ruxdi failed")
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
