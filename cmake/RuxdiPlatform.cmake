# Platform files. Included near the top of the project, before any target exists (the
# Windows build's program runner must be set before the first program target); the
# top-level CMakeLists.txt calls ruxdi_platform_libraries() once both libraries exist.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/RuxdiHeaderFunctions.cmake)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/RuxdiWindows.cmake)
    # Set before the first program target, whose CROSSCOMPILING_EMULATOR it initialises.
    if(CMAKE_CROSSCOMPILING)
        ruxdi_wine_runner(RUXDI_WINE_RUNNER)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${RUXDI_WINE_RUNNER}")
    endif()
elseif(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    # Another processor's Linux programs (qemu-user, cmake/toolchain-aarch64-clang.cmake):
    # the emulator and its arguments as one program, which the tests that start programs
    # themselves (the package checks, the command-line tool's tests through a shell) put in
    # front of a command.
    set(RUXDI_EMULATOR_RUNNER "${CMAKE_BINARY_DIR}/emulator-run.sh")
    set(RUXDI_EMULATOR_COMMAND "")
    foreach(arg IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
        string(REPLACE "'" "'\\''" arg "${arg}")
        string(APPEND RUXDI_EMULATOR_COMMAND "'${arg}' ")
    endforeach()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/emulator-run.sh.in "${RUXDI_EMULATOR_RUNNER}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${RUXDI_EMULATOR_RUNNER}")
endif()

# File names, exports and link details of the two libraries.
#   Linux:   ruxdix64-1.0.so (ruxdix86-1.0.so for i686, ruxdia64-1.0.so for aarch64; its
#            own SONAME, the name the version record gives) with the link name libruxdi.so
#            beside it; exports restricted by a version script
#            (version node RUXDI_<major>.<minor>); it finds the core library, SONAME
#            libruxcore.so.<major> (link name libruxcore.so), in its own directory ($ORIGIN).
#   Windows: ruxdix86-1.0.dll with the import library libruxdi.dll.a, and ruxcore.dll with
#            libruxcore.dll.a; undecorated __stdcall exports (cmake/RuxdiWindows.cmake).
#   Static (BUILD_SHARED_LIBS=OFF): libruxdi.a and libruxcore.a on every platform. Both
#            targets carry RUXDI_STATIC to their users, so that the headers declare plain
#            functions rather than DLL imports on Windows.
function(ruxdi_platform_libraries)
    if(RUXDI_LIBRARY_TYPE STREQUAL "STATIC")
        target_compile_definitions(ruxdi PUBLIC RUXDI_STATIC)
        target_compile_definitions(ruxcore PUBLIC RUXDI_STATIC)
        # A program linked by the C compiler gets the C++ runtime the archives were
        # compiled against (CMake links with the C++ compiler when the program's project
        # has C++ enabled, which adds it by itself).
        if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
            target_link_libraries(ruxdi INTERFACE "$<$<LINK_LANGUAGE:C>:stdc++>")
        endif()
        return()
    endif()
    set_target_properties(ruxdi PROPERTIES PREFIX "" OUTPUT_NAME "${RUXDI_FILE_BASE}")
    if(WIN32)
        set_target_properties(ruxdi PROPERTIES ARCHIVE_OUTPUT_NAME ruxdi)
        set_target_properties(ruxcore PROPERTIES PREFIX "")
        ruxdi_windows_exports(ruxdi ${PROJECT_SOURCE_DIR}/include/ruxdi.h RUXDI_API RUXDI_CALL)
        ruxdi_windows_exports(ruxcore ${PROJECT_SOURCE_DIR}/ruxcore/include/ruxcore.h
                              RUXCORE_API RUXCORE_CALL)
    else()
        ruxdi_link_name(ruxdi)
        set(map "${PROJECT_BINARY_DIR}/exports/ruxdi.map")
        configure_file(${PROJECT_SOURCE_DIR}/cmake/ruxdi.map.in "${map}" @ONLY)
        target_link_options(ruxdi PRIVATE "LINKER:--version-script=${map}")
        set_property(TARGET ruxdi APPEND PROPERTY LINK_DEPENDS "${map}")
        set_target_properties(ruxdi PROPERTIES INSTALL_RPATH "$ORIGIN")
        set_target_properties(ruxcore PROPERTIES SOVERSION ${PROJECT_VERSION_MAJOR})
    endif()
endfunction()
