#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests each preset named
# (default: every platform this machine can test).
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native i686)

groups=(base libfec)
for p in "${presets[@]}"; do
    case "$p" in
        i686*) groups+=(i686) ;;
        windows*) groups+=(windows) ;;
    esac
done
bash tools/setup.sh "${groups[@]}"

for p in "${presets[@]}"; do
    echo "=== preset $p"
    cmake --workflow --preset "$p"
done
