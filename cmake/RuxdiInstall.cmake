# Installation: the headers, the library and the core library, a CMake package
# (find_package(ruxdi CONFIG) giving ruxdi::ruxdi) and a pkg-config file (ruxdi.pc).
include(CMakePackageConfigHelpers)

set(RUXDI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ruxdi)

install(TARGETS ruxdi ruxcore EXPORT ruxdiTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/ruxdi.h ${PROJECT_SOURCE_DIR}/include/ruxdi.hpp ${PROJECT_SOURCE_DIR}/ruxcore/include/ruxcore.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(NOT WIN32 AND RUXDI_LIBRARY_TYPE STREQUAL "SHARED")
    # The link name beside the real file, so that -lruxdi finds it; links record the
    # real file's name (its SONAME).
    install(CODE "
        file(CREATE_LINK \"${RUXDI_FILE_NAME}\"
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libruxdi.so\" SYMBOLIC)
        message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libruxdi.so -> ${RUXDI_FILE_NAME}\")")
endif()

install(EXPORT ruxdiTargets NAMESPACE ruxdi:: DESTINATION ${RUXDI_CMAKE_DIR}
        FILE ruxdiTargets.cmake)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ruxdiConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/ruxdiConfig.cmake INSTALL_DESTINATION ${RUXDI_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/ruxdiConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/ruxdiConfig.cmake
              ${PROJECT_BINARY_DIR}/package/ruxdiConfigVersion.cmake
        DESTINATION ${RUXDI_CMAKE_DIR})

# pkg-config: prefix relative to the .pc file, so the installed tree can be moved. On
# Windows the import libraries are named exactly: a program linked with -static makes the
# linker look for static archives (libruxdi.a) only, and a -l:file still finds them. The
# static archives need the C++ runtime (-lstdc++, which the C++ compiler adds by itself)
# when a C program links them, and their users need RUXDI_STATIC.
set(RUXDI_PC_CFLAGS "")
if(RUXDI_LIBRARY_TYPE STREQUAL "STATIC")
    set(RUXDI_PC_LIBS "-lruxdi")
    set(RUXDI_PC_LIBS_PRIVATE "-lruxcore -lstdc++")
    set(RUXDI_PC_CFLAGS " -DRUXDI_STATIC")
elseif(WIN32)
    set(RUXDI_PC_LIBS "-l:libruxdi.dll.a")
    set(RUXDI_PC_LIBS_PRIVATE "-l:libruxcore.dll.a")
else()
    set(RUXDI_PC_LIBS "-lruxdi")
    set(RUXDI_PC_LIBS_PRIVATE "-lruxcore")
endif()
file(RELATIVE_PATH RUXDI_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ruxdi.pc.in ${PROJECT_BINARY_DIR}/package/ruxdi.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/ruxdi.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
