#!/usr/bin/env bash
# Builds the benchmarks and runs them. Three Release builds: preset `bench`, the default
# build (RUXDI_SIMD=runtime: every codec call runs the fastest kernels the CPU and its
# operating system support, chosen at run time), `bench-avx2` (the AVX2 kernels forced,
# RUXDI_SIMD=avx2, to show what the run-time choice costs) and `bench-portable` (the
# portable path, RUXDI_SIMD=portable). Installs libbenchmark-dev, libfec-dev and, for
# instruction counts, valgrind when they are missing. The AVX2 build runs only on a CPU
# with AVX2; elsewhere it is left out.
#
#   tools/bench.sh                     side-by-side tables against libfec, every build
#   tools/bench.sh side [ARGS]         the same with ruxdi_vs_libfec's own options,
#                                      e.g. --code=255,223 --reps=15 --decoder=bm
#   tools/bench.sh gbench [ARGS]       the Google Benchmark suite of the default build, e.g.
#                                      --benchmark_filter='Decode.*RS\(255' or
#                                      --benchmark_filter=KernelChoice (the choice's cost)
#   tools/bench.sh callgrind [CODE]    instructions per codeword under callgrind, every
#                                      build and libfec, for CODE (default 255,223)
#   tools/bench.sh all                 side-by-side, callgrind, then the suite
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-side}"
[ $# -gt 0 ] && shift

groups=(base bench)
case "$mode" in callgrind|all) groups+=(callgrind) ;; esac
bash tools/setup.sh "${groups[@]}"

presets=(bench bench-avx2 bench-portable)
grep -qw avx2 /proc/cpuinfo || presets=(bench bench-portable)
for p in "${presets[@]}"; do
    cmake --preset "$p" >/dev/null
    cmake --build --preset "$p" -j "$(nproc)" >/dev/null
done
bin() { echo "build/$1/bench"; }

heading() {
    case "$1" in
        bench) echo "=== build bench: the default build, kernels chosen at run time (RUXDI_SIMD=runtime)" ;;
        bench-avx2) echo "=== build bench-avx2: AVX2 kernels forced (RUXDI_SIMD=avx2)" ;;
        bench-portable) echo "=== build bench-portable: the portable path (RUXDI_SIMD=portable)" ;;
    esac
}

side() {
    for p in "${presets[@]}"; do
        heading "$p"
        "$(bin "$p")/ruxdi_vs_libfec" "$@"
        echo
    done
}

# Instructions per codeword: callgrind collects only inside the codec's entry point
# (--toggle-collect), over one pass of 200 prepared words; the program reports how many
# times that entry point ran, preparation included, and the count is divided by it.
callgrind() {
    local code="${1:-255,223}" words=200 tmp
    tmp="$(mktemp -d)"
    printf '%-16s %-14s %-10s %14s\n' "build" "codec" "workload" "instr/codeword"
    for p in "${presets[@]}"; do
        for row in "encode encode ruxsRSEncode_8u" "libfec-encode encode encode_rs_char" \
                   "bm clean ruxsRSDecodeBM_8u" "ee clean ruxsRSDecodeEE_8u" "libfec clean decode_rs_char" \
                   "bm half ruxsRSDecodeBM_8u" "ee half ruxsRSDecodeEE_8u" "libfec half decode_rs_char" \
                   "bm full ruxsRSDecodeBM_8u" "ee full ruxsRSDecodeEE_8u" "libfec full decode_rs_char" \
                   "bm erasures ruxsRSDecodeBM_8u" "ee erasures ruxsRSDecodeEE_8u" "libfec erasures decode_rs_char" \
                   "bm mixed ruxsRSDecodeBM_8u" "ee mixed ruxsRSDecodeEE_8u" "libfec mixed decode_rs_char"; do
            set -- $row
            # libfec is the same in every build.
            [[ "$1" == libfec* && "$p" != "${presets[0]}" ]] && continue
            local out="$tmp/cg.$p.$1.$2" calls ir
            calls=$(valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$3" \
                        "$(bin "$p")/ruxdi_vs_libfec" --once --codec="$1" --code="$code" \
                        --workload="$2" --words=$words 2>/dev/null | sed -n 's/^calls=//p')
            ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out" | head -1)
            printf '%-16s %-14s %-10s %14d\n' "$([[ "$1" == libfec* ]] && echo libfec || echo "$p")" \
                "$1" "$2" $(( ir / calls ))
        done
    done
    rm -rf "$tmp"
}

case "$mode" in
    side) side "$@" ;;
    gbench) "$(bin bench)/ruxdi_bench" "$@" ;;
    callgrind) callgrind "$@" ;;
    all)
        side
        callgrind 255,223
        echo
        "$(bin bench)/ruxdi_bench"
        ;;
    *) echo "bench.sh: unknown mode '$mode' (side, gbench, callgrind, all)" >&2; exit 2 ;;
esac
