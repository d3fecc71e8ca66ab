# Cross-compilation for 64-bit ARM Linux (aarch64) with clang 14 and Debian's arm64 cross
# packages: libc6-dev-arm64-cross, libgcc-12-dev-arm64-cross, libstdc++-12-dev-arm64-cross
# (the target's C and C++ libraries under /usr/aarch64-linux-gnu, where clang finds them
# through the cross GCC installation in /usr/lib/gcc-cross) and binutils-aarch64-linux-gnu
# (the linker). Programs built here run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(RUXDI_AARCH64_TRIPLE aarch64-linux-gnu)
set(RUXDI_AARCH64_ROOT /usr/${RUXDI_AARCH64_TRIPLE})
find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${RUXDI_AARCH64_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${RUXDI_AARCH64_TRIPLE})
find_program(CMAKE_AR NAMES ${RUXDI_AARCH64_TRIPLE}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${RUXDI_AARCH64_TRIPLE}-ranlib REQUIRED)
find_program(CMAKE_NM NAMES ${RUXDI_AARCH64_TRIPLE}-nm REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${RUXDI_AARCH64_TRIPLE}-objdump REQUIRED)

# Headers from the target's root only, never the host's /usr/include. Linking goes without
# a sysroot: the packages' libc.so script names its files by their full paths under
# /usr/aarch64-linux-gnu, which a linker sysroot would prefix a second time.
set(CMAKE_SYSROOT_COMPILE ${RUXDI_AARCH64_ROOT})

# Appended, so that a consumer can put its own prefixes first (-DCMAKE_FIND_ROOT_PATH=...).
list(APPEND CMAKE_FIND_ROOT_PATH ${RUXDI_AARCH64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs run under qemu-user with the target's root as their file-system prefix, where
# its dynamic loader and libraries are found.
find_program(RUXDI_QEMU_AARCH64 NAMES qemu-aarch64)
if(RUXDI_QEMU_AARCH64 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${RUXDI_QEMU_AARCH64} -L ${RUXDI_AARCH64_ROOT})
endif()
