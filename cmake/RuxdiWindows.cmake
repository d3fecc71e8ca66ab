# The 32-bit Windows build: undecorated exports with a working import library, programs run
# under Wine, and the test double of the core library as a DLL.
include(${CMAKE_CURRENT_LIST_DIR}/RuxdiHeaderFunctions.cmake)

# Exports exactly the functions that <header> declares with <api> and <call>, under their
# plain names. A __stdcall function's symbol is name@N; a .def file lists those symbols
# and --kill-at exports them as "name". The linker's own import library would then offer
# callers only the plain names, which a caller compiled against the header (referring to
# name@N) cannot link with, so a link launcher has dlltool rewrite it from the same .def
# file: symbols name@N, imported by the name "name". (A launcher rather than a POST_BUILD
# step, so that it also serves targets made in other directories.)
function(ruxdi_windows_exports target header api call)
    ruxdi_header_functions("${header}" ${api} ${call} names bytes)
    get_target_property(base ${target} OUTPUT_NAME)
    if(NOT base)
        set(base ${target})
    endif()
    get_target_property(prefix ${target} PREFIX)
    if(prefix STREQUAL "prefix-NOTFOUND")
        set(prefix "${CMAKE_SHARED_LIBRARY_PREFIX}")
    endif()
    set(dll "${prefix}${base}.dll")
    set(def "${CMAKE_BINARY_DIR}/exports/${target}.def")
    set(text "LIBRARY \"${dll}\"\nEXPORTS\n")
    foreach(name n IN ZIP_LISTS names bytes)
        string(APPEND text "    ${name}@${n}\n")
    endforeach()
    file(CONFIGURE OUTPUT "${def}" CONTENT "${text}" @ONLY)
    set(launcher "${CMAKE_BINARY_DIR}/exports/mingw-implib-link.sh")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/mingw-implib-link.sh.in "${launcher}" @ONLY)
    target_sources(${target} PRIVATE "${def}")
    target_link_options(${target} PRIVATE -Wl,--kill-at)
    set_target_properties(${target} PROPERTIES
        RULE_LAUNCH_LINK "sh ${launcher} ${def}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${def}")
endfunction()

# Windows paths on the Wine drive Z:, which maps the Unix root, joined by ";" as in PATH.
function(ruxdi_wine_path out)
    set(result "")
    foreach(dir IN LISTS ARGN)
        string(REPLACE "/" "\\" win "Z:${dir}")
        list(APPEND result "${win}")
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The runner that CTest puts in front of every Windows program (CMAKE_CROSSCOMPILING_EMULATOR).
function(ruxdi_wine_runner out)
    find_program(RUXDI_WINE NAMES wine REQUIRED)
    find_program(RUXDI_WINEBOOT NAMES wineboot REQUIRED)
    find_program(RUXDI_WINESERVER NAMES wineserver REQUIRED
                 PATHS /usr/lib/wine /usr/lib/i386-linux-gnu/wine)
    set(RUXDI_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
    # The library's and the core library's directories.
    ruxdi_wine_path(RUXDI_WINE_PATH "${CMAKE_BINARY_DIR}" "${CMAKE_BINARY_DIR}/ruxcore")
    set(runner "${CMAKE_BINARY_DIR}/wine-run.sh")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in "${runner}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(${out} "${runner}" PARENT_SCOPE)
endfunction()

# On Linux every test program's own ruxMalloc and ruxFree (tests/support/core_double.cpp)
# take the place of the shared core library's for calls from the library. Windows binds
# imports to a DLL by name, so there the double becomes a DLL of the core library's name,
# placed beside the test programs: the loader looks in the program's directory before the
# path, so the library's imports from the core library reach the double. Its bookkeeping
# interface is exported for the tests as well.
function(ruxdi_windows_core_double support_target tests_binary_dir)
    set(src "${PROJECT_SOURCE_DIR}/tests/support/core_double.cpp")
    get_target_property(sources ${support_target} SOURCES)
    if(NOT src IN_LIST sources)
        return()
    endif()
    list(REMOVE_ITEM sources "${src}")
    set_property(TARGET ${support_target} PROPERTY SOURCES ${sources})

    add_library(ruxdi_core_double SHARED "${src}")
    target_include_directories(ruxdi_core_double PRIVATE ${PROJECT_SOURCE_DIR}/tests
                               ${PROJECT_SOURCE_DIR}/ruxcore/include)
    target_compile_definitions(ruxdi_core_double PRIVATE RUXCORE_BUILDING)
    # Everything of its own, nothing of the static runtime libraries linked into it. (Not
    # --exclude-libs,ALL: the build hands the DLL's own objects to the linker as an archive.)
    target_link_options(ruxdi_core_double PRIVATE -Wl,--export-all-symbols -Wl,--kill-at
        -Wl,--exclude-libs,libpthread.a:libwinpthread.a:libstdc++.a:libgcc.a:libgcc_eh.a)
    ruxdi_strict_warnings(ruxdi_core_double)
    get_target_property(core_name ruxcore OUTPUT_NAME)
    if(NOT core_name)
        set(core_name ruxcore)
    endif()
    get_target_property(core_prefix ruxcore PREFIX)
    set_target_properties(ruxdi_core_double PROPERTIES
        PREFIX "${core_prefix}"
        OUTPUT_NAME "${core_name}"
        ARCHIVE_OUTPUT_NAME ruxcore_double
        RUNTIME_OUTPUT_DIRECTORY "${tests_binary_dir}"
        ARCHIVE_OUTPUT_DIRECTORY "${tests_binary_dir}")
    target_link_libraries(${support_target} PUBLIC ruxdi_core_double)
endfunction()
