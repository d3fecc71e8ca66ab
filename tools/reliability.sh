#!/usr/bin/env bash
# The reliability figures: the whole test suite under AddressSanitizer + UBSan (gcc, x86-64
# and i686, -fno-sanitize-recover=all), the thread test under ThreadSanitizer, and the
# libFuzzer targets (clang) replaying their saved corpora and then fuzzing.
#
# Usage: tools/reliability.sh [--long] [--fuzz-seconds N] [--jobs N] [--update-corpus]
#
#   short (default, what CI runs): the sweeps at RUXDI_SWEEP_SCALE=0.25 under the
#       sanitizers, each fuzz target for 20 seconds; about 12 minutes on 2 cores.
#   --long: the sweeps at full size (scale 1) under the sanitizers and at RUXDI_SWEEP_SCALE=10
#       natively, and each fuzz target for 1800 seconds (30 CPU-minutes; the targets run
#       side by side, one process each). The documented long form is
#           bash tools/reliability.sh --long
#       and takes about 45 minutes on a machine with at least six cores.
#   --fuzz-seconds N: fuzz each target for N seconds instead.
#   --update-corpus: merge what the fuzzers found into fuzz/corpus/ (minimised).
#
# Needs (installed with apt-get when missing, as root or through sudo): cmake, g++, make,
# gcc-multilib, g++-multilib, googletest, libgtest-dev, clang-14, libclang-rt-14-dev and
# llvm-14 (llvm-symbolizer for readable reports).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=short
fuzz_seconds=""
jobs=$(nproc 2>/dev/null || echo 2)
update_corpus=0
while [ $# -gt 0 ]; do
    case "$1" in
        --long) mode=long ;;
        --fuzz-seconds) fuzz_seconds="$2"; shift ;;
        --jobs) jobs="$2"; shift ;;
        --update-corpus) update_corpus=1 ;;
        -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
        *) echo "reliability.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
    shift
done
if [ -z "$fuzz_seconds" ]; then
    if [ "$mode" = long ]; then fuzz_seconds=1800; else fuzz_seconds=20; fi
fi
if [ "$mode" = long ]; then sanitized_scale=1; native_scale=10; else sanitized_scale=0.25; fi

# --- packages -----------------------------------------------------------------------------
bash tools/setup.sh base i686 fuzz
if command -v llvm-symbolizer-14 >/dev/null; then
    export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14)}
fi

export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
export CTEST_PARALLEL_LEVEL=$jobs
started=$(date +%s)
step() { echo; echo "=== $* ($(( $(date +%s) - started )) s)"; }

# --- the sanitizer presets ----------------------------------------------------------------
export RUXDI_SWEEP_SCALE=$sanitized_scale
for preset in asan-native asan-i686 tsan; do
    step "preset $preset (sweep scale $RUXDI_SWEEP_SCALE)"
    cmake --workflow --preset "$preset"
done
unset RUXDI_SWEEP_SCALE

if [ "$mode" = long ]; then
    step "native preset, sweep scale $native_scale"
    cmake --preset native >/dev/null
    cmake --build --preset native
    RUXDI_SWEEP_SCALE=$native_scale ctest --preset native -R 'reliability'
fi

# --- fuzzing ------------------------------------------------------------------------------
step "preset fuzz (clang libFuzzer, ASan + UBSan)"
cmake --workflow --preset fuzz
fuzz_bin=build/fuzz/fuzz
work=build/fuzz/work
targets=$(sed -n '/^set(RUXDI_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt | grep -o 'fuzz_[a-z_]*')
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

step "replaying the saved corpora"
for t in $targets; do
    "$fuzz_bin/$t" -runs=0 "fuzz/corpus/$t" 2>&1 | grep -E "^#[0-9]+[[:space:]]+DONE|ERROR|SUMMARY" | sed "s/^/$t: /"
done

step "fuzzing each target for $fuzz_seconds s, $jobs at a time"
rm -rf "$work"
pids=()
running=0
for t in $targets; do
    mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
    ( "$fuzz_bin/$t" -max_total_time="$fuzz_seconds" -print_final_stats=1 -timeout=60 -rss_limit_mb=4096 \
          -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" "fuzz/corpus/$t" \
          >"$work/$t/log.txt" 2>&1; echo $? >"$work/$t/rc" ) &
    pids+=($!)
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

failed=0
printf '\n%-22s %12s %10s %8s %8s  %s\n' target executions exec/s cov ft result
for t in $targets; do
    rc=$(cat "$work/$t/rc" 2>/dev/null || echo 1)
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t/log.txt" | grep -o '[0-9]*$' || echo "?")
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/$t/log.txt" | grep -o '[0-9]*$' || echo "?")
    last=$(grep -E '^#[0-9]+' "$work/$t/log.txt" | tail -1)
    cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo "?")
    ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo "?")
    if [ "$rc" = 0 ] && [ -z "$(ls -A "$work/$t/artifacts")" ]; then result="no findings"; else result="FINDING (see $work/$t)"; failed=1; fi
    printf '%-22s %12s %10s %8s %8s  %s\n' "$t" "$execs" "$speed" "$cov" "$ft" "$result"
done

if [ "$update_corpus" = 1 ]; then
    step "merging the new inputs into fuzz/corpus"
    for t in $targets; do
        before=$(ls "fuzz/corpus/$t" | wc -l)
        "$fuzz_bin/$t" -merge=1 "fuzz/corpus/$t" "$work/$t/corpus" >/dev/null 2>&1
        echo "$t: $before -> $(ls "fuzz/corpus/$t" | wc -l) inputs"
    done
fi

step "done"
if [ "$failed" -ne 0 ]; then
    echo "reliability.sh: fuzzing found a problem" >&2
    exit 1
fi
echo "reliability: all sanitizer presets passed, the corpora replayed, no fuzz findings"
