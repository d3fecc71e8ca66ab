# Cross-compilation for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
#
# The POSIX thread flavour of the compilers is used because the test suites need
# std::mutex, which the win32 flavour of GCC 12 lacks. Everything from the toolchain
# (libgcc, libstdc++, winpthreads) is linked statically, so the DLLs and programs depend
# only on DLLs that Windows itself ships (and on each other).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(RUXDI_MINGW_TRIPLE i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${RUXDI_MINGW_TRIPLE}-gcc-posix ${RUXDI_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${RUXDI_MINGW_TRIPLE}-g++-posix ${RUXDI_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${RUXDI_MINGW_TRIPLE}-windres)
find_program(CMAKE_DLLTOOL NAMES ${RUXDI_MINGW_TRIPLE}-dlltool REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${RUXDI_MINGW_TRIPLE}-objdump REQUIRED)

# Appended, so that a consumer can put its own prefixes first (-DCMAKE_FIND_ROOT_PATH=...).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RUXDI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine. The project replaces this with a runner that uses a
# throw-away prefix inside the build tree (cmake/RuxdiWindows.cmake); this plain default
# serves other projects built with this file.
find_program(RUXDI_WINE NAMES wine)
if(RUXDI_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${RUXDI_WINE})
endif()
