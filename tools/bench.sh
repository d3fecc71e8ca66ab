#!/usr/bin/env bash
# Builds the benchmarks and runs them. Three Release builds: preset `bench`, the default
# build (RUXDI_SIMD=runtime: every codec call runs the fastest kernels the CPU and its
# operating system support, chosen at run time), `bench-avx2` (the AVX2 kernels forced,
# RUXDI_SIMD=avx2, to show what the run-time choice costs) and `bench-portable` (the
# portable path, RUXDI_SIMD=portable). Installs libbenchmark-dev, libfec-dev, the
# erasure-coding peers libgf-complete-dev and libjerasure-dev and, for instruction counts,
# valgrind when they are missing. The AVX2 build runs only on a CPU with AVX2; elsewhere
# it is left out.
#
#   tools/bench.sh                     side-by-side tables against libfec, every build
#   tools/bench.sh side [ARGS]         the same with ruxdi_vs_libfec's own options,
#                                      e.g. --code=255,223 --reps=15 --decoder=bm
#   tools/bench.sh shards [ARGS]       shard coding (ruxdi_vs_erasure) of the default build
#                                      beside gf-complete, Jerasure and per-codeword coding,
#                                      e.g. --code=255,223 --sizes=4,8,16 --reps=15
#   tools/bench.sh gbench [ARGS]       the Google Benchmark suite of the default build, e.g.
#                                      --benchmark_filter='Decode.*RS\(255' or
#                                      --benchmark_filter=KernelChoice (the choice's cost)
#   tools/bench.sh callgrind [CODE]    instructions per codeword under callgrind, every
#                                      build and libfec, for CODE (default 255,223)
#   tools/bench.sh all                 side-by-side, shards, callgrind, then the suite
#   tools/bench.sh kernels             which kernels the shipped i686 library and Windows
#                                      DLL run on this machine (needs gdb, mingw-w64, Wine)
#   tools/bench.sh builds              shard encoding of the library a FetchContent consumer
#                                      with no build type gets, beside a Release build's
#                                      (bench/build_rates.cpp, one process)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-side}"
[ $# -gt 0 ] && shift

groups=(base bench)
case "$mode" in
    callgrind|all) groups+=(callgrind) ;;
    kernels) groups=(base i686 windows) ;;
    builds) groups=(base) ;;
esac
bash tools/setup.sh "${groups[@]}"

presets=(bench bench-avx2 bench-portable)
grep -qw avx2 /proc/cpuinfo || presets=(bench bench-portable)
# The shard goals are the default build's.
[ "$mode" = shards ] && presets=(bench)
if [ "$mode" != kernels ] && [ "$mode" != builds ]; then
    for p in "${presets[@]}"; do
        cmake --preset "$p" >/dev/null
        cmake --build --preset "$p" -j "$(nproc)" >/dev/null
    done
fi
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

# Which kernels the shipped libraries take, observed from outside the library:
# - the i686 shared library of preset i686: the C example runs under gdb with a breakpoint
#   on every version of every kernel, and the versions that ran are counted (valgrind
#   cannot show this: its 32-bit processor has no AVX, so there the library rightly steps
#   down to SSSE3);
# - the Windows DLL of preset windows: timed under Wine in one process (bench/dll_kernels.cpp)
#   beside DLLs built with RUXDI_SIMD=avx2 and RUXDI_SIMD=portable, each under its own name.
kernels() {
    command -v gdb >/dev/null || { echo "bench.sh kernels: needs gdb" >&2; exit 1; }
    local j
    j="$(nproc)"
    cmake --preset i686 >/dev/null
    cmake --build --preset i686 --target ruxdi_example -j "$j" >/dev/null
    echo "=== i686 shared library: kernel versions that ran in the C example (calls, function, library)"
    gdb -q -batch -ex 'set pagination off' -ex 'set confirm off' -ex start \
        -ex 'rbreak ^rux::.*RsKernelsOver<.*>::' -ex 'rbreak ^rux::rs[A-Za-z]*_portable' \
        -ex 'python
for b in gdb.breakpoints(): b.commands = "silent\ninfo symbol $pc\ncontinue"' \
        -ex continue build/i686/examples/ruxdi_example 2>&1 |
        sed 's/(anonymous namespace):://g' |
        sed -n 's/^\(rux::[][A-Za-z_0-9:<>]*\)(.* of \(.*\)$/\1  \2/p' | sort | uniq -c

    cmake --preset windows >/dev/null
    cmake --build --preset windows --target ruxdi -j "$j" >/dev/null
    local dir=build/bench-dll simd
    mkdir -p "$dir"
    cp build/windows/ruxdix86-1.0.dll "$dir/ruxdi-default.dll"
    cp build/windows/ruxcore/ruxcore.dll "$dir/"
    for simd in avx2 portable; do
        cmake --preset windows -B "build/bench-windows-$simd" -DRUXDI_SIMD=$simd \
              -DRUXDI_BUILD_TESTS=OFF -DRUXDI_BUILD_EXAMPLES=OFF >/dev/null
        cmake --build "build/bench-windows-$simd" --target ruxdi -j "$j" >/dev/null
        cp "build/bench-windows-$simd/ruxdix86-1.0.dll" "$dir/ruxdi-$simd.dll"
    done
    i686-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion \
        -Wshadow -Werror -Iinclude bench/dll_kernels.cpp -static -o "$dir/ruxdi_dll_kernels.exe"
    echo
    echo "=== Windows DLL under Wine: the default DLL (preset windows) beside forced builds, one process"
    (cd "$dir" && ../windows/wine-run.sh ruxdi_dll_kernels.exe ruxdi-default.dll ruxdi-avx2.dll \
                                          ruxdi-portable.dll)
}

# The library as a Release build makes it and as a FetchContent consumer that names no
# build type gets it (tests/package/in_tree), timed in one process.
builds() {
    local j="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" release=build/bench-release
    local consumer=build/bench-fetchcontent-no-build-type
    cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DRUXDI_BUILD_TESTS=OFF \
          -DRUXDI_BUILD_CLI=OFF -DRUXDI_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$release" --target ruxdi -j "$j" >/dev/null
    cmake -S tests/package/in_tree -B "$consumer" -DRUXDI_CONSUMER_HOW=fetchcontent \
          -DRUXDI_SOURCE="$PWD" | grep 'ruxdi:'
    cmake --build "$consumer" --target ruxdi -j "$j" >/dev/null
    g++ -std=c++20 -O2 -Wall -Wextra -Werror -Iinclude bench/build_rates.cpp -ldl \
        -o "$release/ruxdi_build_rates"
    "$release/ruxdi_build_rates" "$release"/ruxdi*.so "$consumer"/_deps/ruxdi-build/ruxdi*.so
}

case "$mode" in
    side) side "$@" ;;
    builds) builds ;;
    shards) heading bench; "$(bin bench)/ruxdi_vs_erasure" "$@" ;;
    kernels) kernels ;;
    gbench) "$(bin bench)/ruxdi_bench" "$@" ;;
    callgrind) callgrind "$@" ;;
    all)
        side
        heading bench
        "$(bin bench)/ruxdi_vs_erasure"
        echo
        callgrind 255,223
        echo
        "$(bin bench)/ruxdi_bench"
        ;;
    *) echo "bench.sh: unknown mode '$mode' (side, shards, gbench, callgrind, all, kernels, builds)" >&2; exit 2 ;;
esac
