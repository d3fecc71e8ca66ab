#!/usr/bin/env bash
# Installs what is missing, builds the ruxrs tool and runs its walk-through: sample data is
# protected, damaged and repaired. Arguments are passed to 'ruxrs demo'.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh base
cmake --preset native >/dev/null
cmake --build --preset native --target ruxrs -j >/dev/null
exec build/native/bin/ruxrs demo "$@"
