#!/usr/bin/env bash
# Installs what is missing, builds the library and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh base
cmake --preset native >/dev/null
cmake --build --preset native --target ruxdi_example -j >/dev/null
exec build/native/examples/ruxdi_example "$@"
