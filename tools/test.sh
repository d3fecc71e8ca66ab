#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests each configuration named
# (default: all of them, every platform this machine can test):
#   native, i686, windows,  the presets of CMakePresets.json (cmake --workflow); aarch64
#   aarch64                 cross-builds for 64-bit ARM Linux with clang 14, tests under
#                           qemu-user
#   release                 a packager's build: plain cmake commands, no preset,
#                           -DCMAKE_BUILD_TYPE=Release (-O3) with the default compiler
#   clang-release           the same with clang 14
#   static                  the release build with static libraries (BUILD_SHARED_LIBS=OFF):
#                           the suites, then the installed archives used through the CMake
#                           package and pkg-config --static
#   python                  the Python package as a Debian 12 user installs it: a fresh venv
#                           of /usr/bin/python3 (--system-site-packages), pip install
#                           --no-build-isolation ./python, pytest on the installed package;
#                           then pip wheel and the wheel alone in a second fresh venv
# All of them treat warnings as errors (RUXDI_WERROR=ON), so that a warning that only one
# compiler or -O3 shows fails here rather than in someone else's build.
set -euo pipefail
cd "$(dirname "$0")/.."

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(native i686 windows aarch64 release clang-release static python)

groups=(base libfec)
for c in "${configs[@]}"; do
    case "$c" in
        i686*) groups+=(i686) ;;
        windows*) groups+=(windows) ;;
        aarch64*) groups+=(aarch64) ;;
        clang*) groups+=(clang) ;;
        python*) groups+=(python) ;;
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
    shift 3
    cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=Release -DRUXDI_WERROR=ON \
          -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "$@"
    cmake --build "build/$name"
    ctest --test-dir "build/$name" --output-on-failure --no-tests=error
}

# The Python package, built by pip as a user's pip builds it (warnings as errors here only:
# RUXDI_WERROR reaches the library's CMake build and the extension's compiler). pytest runs
# outside python/, so it imports the installed package; its exit status 5 (no tests
# collected) fails like any other.
python_package() {
    local dir=build/python py=/usr/bin/python3 root=$PWD
    # Everything comes from Debian's packages: pip looks nothing up.
    export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1
    rm -rf "$dir" python/build python/src/ruxdi.egg-info
    mkdir -p "$dir"
    "$py" -m venv --system-site-packages "$dir/venv"
    RUXDI_WERROR=ON "$dir/venv/bin/pip" install --no-build-isolation ./python
    (cd "$dir" && venv/bin/python -c 'import ruxdi; assert "/site-packages/ruxdi/" in ruxdi.__file__, ruxdi.__file__')
    (cd "$dir" && venv/bin/python -m pytest -q -p no:cacheprovider "$root/python/tests") || {
        local rc=$?; echo "test.sh: pytest failed (exit $rc)" >&2; return 1; }
    RUXDI_WERROR=ON "$dir/venv/bin/pip" wheel --no-build-isolation --no-deps -w "$dir/wheel" ./python
    "$py" -m venv "$dir/venv-wheel"
    "$dir/venv-wheel/bin/pip" install --no-deps "$dir"/wheel/ruxdi-*.whl
    # The extension carries the library: it needs no ruxdi or ruxcore shared library.
    if readelf -d "$dir"/venv-wheel/lib/python3*/site-packages/ruxdi/_ruxdi*.so | grep -E 'NEEDED.*rux'; then
        echo "test.sh: the wheel's extension needs a ruxdi shared library" >&2; return 1
    fi
    (cd "$dir" && env -u LD_LIBRARY_PATH venv-wheel/bin/python -c '
import ruxdi
rs = ruxdi.RSCodec(32)
damaged = bytearray(rs.encode(b"wheel" * 100)); damaged[7] ^= 1
assert rs.decode(damaged)[0] == b"wheel" * 100
print("wheel:", ruxdi.__file__, "library", ruxdi.library_version)')
}

for c in "${configs[@]}"; do
    echo "=== $c"
    case "$c" in
        release) plain_release release gcc g++ ;;
        clang-release) plain_release clang-release clang-14 clang++-14 ;;
        static) plain_release static gcc g++ -DBUILD_SHARED_LIBS=OFF ;;
        python) python_package ;;
        *) cmake --workflow --preset "$c" ;;
    esac
done
