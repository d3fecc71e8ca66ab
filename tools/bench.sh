#!/usr/bin/env bash
# Builds the benchmarks (preset `bench`: Release, Google Benchmark and libfec) and runs
# them. Installs libbenchmark-dev, libfec-dev and, for instruction counts, valgrind when
# they are missing.
#
#   tools/bench.sh                     side-by-side table against libfec, every code
#   tools/bench.sh side [ARGS]         the same with ruxdi_vs_libfec's own options,
#                                      e.g. --code=255,223 --reps=15 --decoder=bm
#   tools/bench.sh gbench [ARGS]       the Google Benchmark suite, e.g.
#                                      --benchmark_filter='Decode.*RS\(255'
#   tools/bench.sh callgrind [CODE]    instructions per codeword under callgrind, ours and
#                                      libfec, for CODE (default 255,223)
#   tools/bench.sh all                 side-by-side, callgrind, then the suite
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-side}"
[ $# -gt 0 ] && shift

need=(cmake g++ make libbenchmark-dev libfec-dev)
case "$mode" in callgrind|all) need+=(valgrind) ;; esac
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "bench.sh: need root to install: ${missing[*]}" >&2; exit 1; }
        sudo=sudo
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
bin=build/bench/bench

# Instructions per codeword: callgrind collects only inside the codec's entry point
# (--toggle-collect), over one pass of 200 prepared words; the program reports how many
# times that entry point ran, preparation included, and the count is divided by it.
callgrind() {
    local code="${1:-255,223}" words=200
    local tmp
    tmp="$(mktemp -d)"
    printf '%-12s %-10s %14s\n' "codec" "workload" "instr/codeword"
    for row in "encode encode ruxsRSEncode_8u" "libfec-encode encode encode_rs_char" \
               "bm clean ruxsRSDecodeBM_8u" "ee clean ruxsRSDecodeEE_8u" "libfec clean decode_rs_char" \
               "bm full ruxsRSDecodeBM_8u" "ee full ruxsRSDecodeEE_8u" "libfec full decode_rs_char" \
               "bm erasures ruxsRSDecodeBM_8u" "ee erasures ruxsRSDecodeEE_8u" "libfec erasures decode_rs_char" \
               "bm mixed ruxsRSDecodeBM_8u" "ee mixed ruxsRSDecodeEE_8u" "libfec mixed decode_rs_char"; do
        set -- $row
        local out="$tmp/cg.$1.$2"
        local calls
        calls=$(valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$3" \
                    "$bin/ruxdi_vs_libfec" --once --codec="$1" --code="$code" --workload="$2" \
                    --words=$words 2>/dev/null | sed -n 's/^calls=//p')
        local ir
        ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out" | head -1)
        printf '%-12s %-10s %14d\n' "$1" "$2" $(( ir / calls ))
    done
    rm -rf "$tmp"
}

case "$mode" in
    side) "$bin/ruxdi_vs_libfec" "$@" ;;
    gbench) "$bin/ruxdi_bench" "$@" ;;
    callgrind) callgrind "$@" ;;
    all)
        "$bin/ruxdi_vs_libfec"
        echo
        callgrind 255,223
        echo
        "$bin/ruxdi_bench"
        ;;
    *) echo "bench.sh: unknown mode '$mode' (side, gbench, callgrind, all)" >&2; exit 2 ;;
esac
