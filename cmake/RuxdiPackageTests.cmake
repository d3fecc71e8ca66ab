# Checks of the built and installed package, registered with CTest beside the suites:
#   export_ruxdi, export_ruxcore  the libraries export exactly their header's functions
#                                 (Windows: undecorated, and importing only system DLLs);
#                                 shared builds only
#   header_<standard>             the public header compiles alone in each C and C++ standard
#   package_install               cmake --install into a scratch prefix in the build tree:
#                                 the files' names, SONAMEs and search paths, and the
#                                 installed ruxrs run from there, with its man page
#   consumer_cmake                a C and a C++ program built against that prefix with
#                                 find_package(ruxdi CONFIG), then run
#   consumer_pkgconfig            the same two programs built with pkg-config (--static for
#                                 a static build), then run
#   consumer_subdirectory         the same two programs in a project that builds this source
#                                 tree with add_subdirectory (static when this build is),
#                                 then run
#   consumer_fetchcontent         the same with FetchContent from this source tree
#   consumer_<kind>_no_build_type the two above in a project that names no build type: the
#                                 library's sources compiled optimised, the project's not
set(RUXDI_PKG_DIR ${PROJECT_BINARY_DIR}/package-check)
set(RUXDI_PKG_PREFIX ${RUXDI_PKG_DIR}/prefix)

# --- Exports --------------------------------------------------------------------------
if(WIN32)
    set(export_format pe)
    set(export_tool ${CMAKE_OBJDUMP})
    # What Windows itself provides, and the core library.
    set(system_dlls "KERNEL32.dll;msvcrt.dll;USER32.dll;ADVAPI32.dll")
else()
    set(export_format elf)
    set(export_tool ${CMAKE_NM})
    set(system_dlls "")
endif()
# A static build has no export table to check.
set(export_libraries ruxdi ruxcore)
if(RUXDI_LIBRARY_TYPE STREQUAL "STATIC")
    set(export_libraries "")
endif()
foreach(lib IN LISTS export_libraries)
    if(lib STREQUAL "ruxdi")
        set(header ${PROJECT_SOURCE_DIR}/include/ruxdi.h)
        set(macros RUXDI_API RUXDI_CALL)
        set(imports "${system_dlls};ruxcore.dll")
    else()
        set(header ${PROJECT_SOURCE_DIR}/ruxcore/include/ruxcore.h)
        set(macros RUXCORE_API RUXCORE_CALL)
        set(imports "${system_dlls}")
    endif()
    list(GET macros 0 api)
    list(GET macros 1 call)
    string(REPLACE ";" "," imports "${imports}")
    add_test(NAME export_${lib}
             COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${lib}> -DHEADER=${header}
                     -DAPI=${api} -DCALL=${call} -DFORMAT=${export_format} -DTOOL=${export_tool}
                     "-DALLOWED_IMPORTS=${imports}"
                     -P ${PROJECT_SOURCE_DIR}/cmake/RuxdiExportCheck.cmake)
endforeach()

# --- The header alone, in every standard ----------------------------------------------
# A compiler for several targets (clang) is told this build's (the toolchain file's
# CMAKE_<LANG>_COMPILER_TARGET), and takes the headers from its root when it has one.
set(target_flag "")
if(CMAKE_C_COMPILER_TARGET)
    set(target_flag "${CMAKE_C_COMPILE_OPTIONS_TARGET}${CMAKE_C_COMPILER_TARGET}")
endif()
set(sysroot_flag "")
if(CMAKE_SYSROOT_COMPILE)
    set(sysroot_flag "${CMAKE_C_COMPILE_OPTIONS_SYSROOT}${CMAKE_SYSROOT_COMPILE}")
endif()
set(hygiene_dir ${PROJECT_SOURCE_DIR}/tests/package)
separate_arguments(c_flags UNIX_COMMAND "${CMAKE_C_FLAGS} ${target_flag} ${sysroot_flag}")
separate_arguments(cxx_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${target_flag} ${sysroot_flag}")
set(strict_c -Wall -Wextra -Wpedantic -Werror -Wconversion -Wshadow -Wstrict-prototypes
             -Wmissing-prototypes -Wold-style-definition -Wundef -Wcast-qual -Wredundant-decls)
set(strict_cxx -Wall -Wextra -Wpedantic -Werror -Wconversion -Wsign-conversion -Wshadow -Wundef
               -Wcast-qual -Wredundant-decls -Wzero-as-null-pointer-constant -Wnon-virtual-dtor
               -Wold-style-cast)
foreach(std c99 c11)
    add_test(NAME header_${std}
             COMMAND ${CMAKE_C_COMPILER} ${c_flags} -std=${std} ${strict_c}
                     -I${PROJECT_SOURCE_DIR}/include -c ${hygiene_dir}/header_alone.c
                     -o ${RUXDI_PKG_DIR}/header_${std}.o)
endforeach()
foreach(std c++11 c++14 c++17 c++20)
    add_test(NAME header_${std}
             COMMAND ${CMAKE_CXX_COMPILER} ${cxx_flags} -std=${std} ${strict_cxx}
                     -I${PROJECT_SOURCE_DIR}/include -c ${hygiene_dir}/header_alone.cpp
                     -o ${RUXDI_PKG_DIR}/header_${std}.o)
endforeach()
file(MAKE_DIRECTORY ${RUXDI_PKG_DIR})

# --- Install and consume --------------------------------------------------------------
if(CMAKE_CROSSCOMPILING)
    set(consumer_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
else()
    set(consumer_emulator "")
endif()
if(WIN32)
    ruxdi_wine_path(consumer_winepath ${RUXDI_PKG_PREFIX}/${CMAKE_INSTALL_BINDIR})
else()
    set(consumer_winepath "")
endif()
# The command-line tool and its man page, when this build makes them.
set(installed_tool "")
if(RUXDI_BUILD_CLI)
    set(installed_tool ruxrs${CMAKE_EXECUTABLE_SUFFIX})
endif()
add_test(NAME package_install
         COMMAND ${CMAKE_COMMAND} -DSTEP=install -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DPREFIX=${RUXDI_PKG_PREFIX} -DPLATFORM=${export_format}
                 -DFILE_NAME=${RUXDI_FILE_NAME} -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                 -DBINDIR=${CMAKE_INSTALL_BINDIR} -DMANDIR=${CMAKE_INSTALL_MANDIR}
                 -DLIBRARY_TYPE=${RUXDI_LIBRARY_TYPE} -DCORE_SOVERSION=${PROJECT_VERSION_MAJOR}
                 -DTOOL=${installed_tool} -DMAN_PAGE=${RUXRS_MAN_PAGE}
                 "-DEMULATOR=${consumer_emulator}" "-DWINEPATH=${consumer_winepath}"
                 -DVERSION=${PROJECT_VERSION}
                 -DCONFIG=$<CONFIG> -P ${PROJECT_SOURCE_DIR}/cmake/RuxdiPackageCheck.cmake)
set_tests_properties(package_install PROPERTIES FIXTURES_SETUP ruxdi_package)

find_program(RUXDI_PKG_CONFIG NAMES pkg-config pkgconf)
# The compilers, flags and toolchain of this build, for every consumer project.
set(consumer_build -DGENERATOR=${CMAKE_GENERATOR}
    -DC_COMPILER=${CMAKE_C_COMPILER} -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
    "-DC_FLAGS=${CMAKE_C_FLAGS}" "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
    "-DEXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}" "-DTOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    "-DEMULATOR=${consumer_emulator}" -DLIBRARY_TYPE=${RUXDI_LIBRARY_TYPE})
foreach(kind cmake pkgconfig)
    add_test(NAME consumer_${kind}
             COMMAND ${CMAKE_COMMAND} -DSTEP=${kind} -DPREFIX=${RUXDI_PKG_PREFIX}
                     -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                     -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/package/consumer
                     -DWORK_DIR=${RUXDI_PKG_DIR}/consumer-${kind} ${consumer_build}
                     "-DWINEPATH=${consumer_winepath}" -DPKG_CONFIG=${RUXDI_PKG_CONFIG}
                     "-DTARGET_FLAG=${target_flag}"
                     -P ${PROJECT_SOURCE_DIR}/cmake/RuxdiPackageCheck.cmake)
    set_tests_properties(consumer_${kind} PROPERTIES FIXTURES_REQUIRED ruxdi_package)
endforeach()

# --- Built from this source tree inside another project -------------------------------
# Each builds the library once more, in its own scratch directory. The binary directory
# ruxdi gets there: <work>/ruxdi (add_subdirectory) or <work>/_deps/ruxdi-build. Once with
# this build's type, and (single-configuration generators) once with no build type at all,
# where ruxdi's own sources must still be compiled optimised and the consumer's not.
if(CMAKE_CONFIGURATION_TYPES)
    set(consumer_build_type Release)
    set(typed_variants typed)
else()
    set(consumer_build_type ${CMAKE_BUILD_TYPE})
    set(typed_variants typed untyped)
endif()
foreach(kind subdirectory fetchcontent)
    foreach(typed IN LISTS typed_variants)
        set(name consumer_${kind})
        set(build_type ${consumer_build_type})
        if(typed STREQUAL "untyped")
            string(APPEND name "_no_build_type")
            set(build_type "")
        endif()
        set(work ${RUXDI_PKG_DIR}/${name})
        if(kind STREQUAL "subdirectory")
            set(ruxdi_binary ${work}/ruxdi)
        else()
            set(ruxdi_binary ${work}/_deps/ruxdi-build)
        endif()
        set(winepath "")
        if(WIN32)
            ruxdi_wine_path(winepath ${ruxdi_binary} ${ruxdi_binary}/ruxcore)
        endif()
        add_test(NAME ${name}
                 COMMAND ${CMAKE_COMMAND} -DSTEP=${kind} -DRUXDI_SOURCE=${PROJECT_SOURCE_DIR}
                         -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/package/in_tree
                         -DWORK_DIR=${work} ${consumer_build} "-DWINEPATH=${winepath}"
                         "-DSHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS}"
                         "-DBUILD_TYPE=${build_type}" -DWERROR=${RUXDI_WERROR}
                         -P ${PROJECT_SOURCE_DIR}/cmake/RuxdiPackageCheck.cmake)
    endforeach()
endforeach()
