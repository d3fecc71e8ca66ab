#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests each configuration named
# (default: all of them, every platform this machine can test):
#   native, i686, windows,  the presets of CMakePresets.json (cmake --workflow); aarch64
#   aarch64                 cross-builds for 64-bit ARM Linux with clang 14, tests under
#                           qemu-user
#   release                 a packager's build: plain cmake commands, no preset,
#                           -DCMAKE_BUILD_TYPE=Release (-O3) with the default compiler
#   clang-release           the same with clang 14
# All of them treat warnings as errors (RUXDI_WERROR=ON), so that a warning that only one
# compiler or -O3 shows fails here rather than in someone else's build.
set -euo pipefail
cd "$(dirname "$0")/.."

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(native i686 windows aarch64 release clang-release)

groups=(base libfec)
for c in "${configs[@]}"; do
    case "$c" in
        i686*) groups+=(i686) ;;
        windows*) groups+=(windows) ;;
        aarch64*) groups+=(aarch64) ;;
        clang*) groups+=(clang) ;;
    esac
done
bash tools/setup.sh "${groups[@]}"

# Build and test with every core unless told otherwise.
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$jobs}"

# A build made as a packager or a newcomer makes it, in build/<name>.
plain_release() {
    local name=$1 cc=$2 cxx=$3
    cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=Release -DRUXDI_WERROR=ON \
          -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx"
    cmake --build "build/$name"
    ctest --test-dir "build/$name" --output-on-failure --no-tests=error
}

for c in "${configs[@]}"; do
    echo "=== $c"
    case "$c" in
        release) plain_release release gcc g++ ;;
        clang-release) plain_release clang-release clang-14 clang++-14 ;;
        *) cmake --workflow --preset "$c" ;;
    esac
done
