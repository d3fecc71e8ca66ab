#!/usr/bin/env bash
# Measures ruxrs against par2 on one random file (default 1 GiB) in the same run: ruxrs
# encode, verify and decode; par2 create and verify with 12.5 % recovery data. Each step
# runs REPS times (default 3), the tools taking turns, and the best time is kept, since
# other work on the machine only ever slows a run down. Prints MB/s (10^6 bytes of the
# original per second of wall time).
# Usage: cli/bench_vs_par2.sh [RUXRS_BINARY] [SIZE_MIB] [REPS] [DIR]
set -euo pipefail
ruxrs=${1:-build/native/bin/ruxrs}
mib=${2:-1024}
reps=${3:-3}
dir=$(mktemp -d "${4:-${TMPDIR:-/tmp}}/ruxrs-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
command -v par2 >/dev/null || { echo "par2 is not installed (apt-get install par2)" >&2; exit 2; }
ruxrs=$(realpath "$ruxrs")
cd "$dir"
head -c $((mib * 1048576)) /dev/urandom > data
bytes=$(stat -c %s data)
cat data > /dev/null  # both tools start from the page cache

declare -A best
order=()
step() {  # label, command...
    local label=$1; shift
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    local t
    t=$(awk -v a="$t0" -v z="$t1" 'BEGIN { printf "%.3f", z - a }')
    if [ -z "${best[$label]:-}" ]; then
        order+=("$label")
        best[$label]=$t
    elif awk -v t="$t" -v b="${best[$label]}" 'BEGIN { exit !(t < b) }'; then
        best[$label]=$t
    fi
}

for ((r = 0; r < reps; ++r)); do
    step "ruxrs encode" "$ruxrs" encode -q data data.rux
    step "ruxrs verify" "$ruxrs" verify -q data.rux
    step "ruxrs decode" "$ruxrs" decode -q data.rux data.out
    cmp data data.out
    step "ruxrs decode --decoder ee" "$ruxrs" decode -q --decoder ee data.rux data.out
    rm -f data.out data.rux
    # 12.5 % of the file as recovery data (par2 takes whole percents, or a size in KiB).
    step "par2 create (12.5 % recovery)" par2 create -q -q -rk$((mib * 128)) data.par2 data
    step "par2 verify" par2 verify -q -q data.par2
    rm -f data*.par2
done

echo "file: $bytes bytes, $(nproc) processors, best of $reps"
for label in "${order[@]}"; do
    awk -v l="$label" -v b="$bytes" -v t="${best[$label]}" \
        'BEGIN { printf "%-34s %8.2f s %9.1f MB/s\n", l, t, b / t / 1e6 }'
done
