#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests each preset named
# (default: every platform this machine can test).
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native i686 windows)

groups=(base libfec)
for p in "${presets[@]}"; do
    case "$p" in
        i686*) groups+=(i686) ;;
        windows*) groups+=(windows) ;;
    esac
done
bash tools/setup.sh "${groups[@]}"

# Build and test with every core unless told otherwise.
jobs=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$jobs}"

for p in "${presets[@]}"; do
    echo "=== preset $p"
    cmake --workflow --preset "$p"
done
