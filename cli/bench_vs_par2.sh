#!/usr/bin/env bash
# Measures ruxrs against par2 (par2cmdline) side by side, in one run, on one random file
# (default 1 GiB) kept in a tmpfs directory, both tools at about the same overhead: ruxrs
# with its defaults, RS(255,223), +14.35 % of parity (about +17.7 % with its sector checks
# and records), par2 with `create -r14`. The overheads printed are computed from the sizes
# of the files actually written.
#
# Steps, for both tools: create, verify of the intact file, verify of a damaged file, repair
# after two kinds of damage; then ruxrs encode and decode (container mode). The damage is
# the same for both tools:
#   sectors  DAMAGE_SECTORS (default 20) 4 KiB sectors zeroed, spread evenly over the file;
#   1 %      1 % of the file in BURSTS (default 100) bursts of random bytes of equal length,
#            one in the middle of each of BURSTS equal stretches of the file. The verify of a
#            damaged file reads the file with this damage.
# Each tool starts from a fresh copy of the original, and every repaired or decoded file is
# compared with the untouched original. Exit statuses are checked: create, verify of an
# intact file, repair and decode must all return 0, verify of a damaged file 1.
#
# Each step runs REPS times for ruxrs (default 3) and PAR2_REPS times for par2 (default
# REPS, at most 2: its steps take a minute each), the tools taking turns (the first tool
# alternates from one round to the next), and the best time is kept, since other work on the
# machine only ever slows a run down. MB/s is 10^6 bytes of the original file per second of
# wall time; "load" is the one-minute load average (/proc/loadavg) when the best run
# started. With GNU time at /usr/bin/time, the peak resident memory (largest over the rounds)
# of every step is printed too; without it that column is left out. The table ends with the
# ratios of the goals: create, verify intact and damaged, repair of 1 % in 100 places.
#
# CORES (for example CORES=9-11) runs every step of both tools under `taskset -c CORES`,
# with as many threads as the list names (ruxrs -j, par2 -t); unset, both run unpinned with
# their default threads (one per processor).
#
# Usage: cli/bench_vs_par2.sh [RUXRS_BINARY] [SIZE_MIB] [REPS] [DIR]
#   RUXRS_BINARY  default build/release/bin/ruxrs if it exists, else build/native/bin/ruxrs
#                 (a plain Release build: cmake -S . -B build/release
#                 -DCMAKE_BUILD_TYPE=Release && cmake --build build/release --target ruxrs)
#   SIZE_MIB      size of the random file in MiB (default 1024)
#   REPS          rounds (default 3)
#   DIR           where the files go (default $TMPDIR if it is a tmpfs with room, else
#                 /dev/shm if it is); a directory that is not a tmpfs is used with a warning
set -euo pipefail

die() { echo "bench_vs_par2: $*" >&2; exit 2; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -n "${1:-}" ]; then
    ruxrs=$1
elif [ -x "$root/build/release/bin/ruxrs" ]; then
    ruxrs=$root/build/release/bin/ruxrs
else
    ruxrs=$root/build/native/bin/ruxrs
fi
mib=${2:-1024}
reps=${3:-3}
sectors=${DAMAGE_SECTORS:-20}
bursts=${BURSTS:-100}

whole() { [[ $1 =~ ^[0-9]+$ ]] && (($1 >= 1)); }
whole "$mib" || die "SIZE_MIB must be a whole number >= 1, not '$mib'"
whole "$reps" || die "REPS must be a whole number >= 1, not '$reps'"
whole "$sectors" || die "DAMAGE_SECTORS must be a whole number >= 1, not '$sectors'"
whole "$bursts" || die "BURSTS must be a whole number >= 1, not '$bursts'"
par2_reps=${PAR2_REPS:-$((reps < 2 ? reps : 2))}
whole "$par2_reps" || die "PAR2_REPS must be a whole number >= 1, not '$par2_reps'"
pin=()
ruxrs_threads=()
par2_threads=()
if [ -n "${CORES:-}" ]; then
    command -v taskset >/dev/null || die "CORES needs taskset (Debian package util-linux)"
    ncores=$(taskset -c "$CORES" nproc) || die "CORES '$CORES' is not a list of this machine's processors"
    pin=(taskset -c "$CORES")
    ruxrs_threads=(-j "$ncores")
    par2_threads=("-t$ncores")
fi
[ -x "$ruxrs" ] || die "no ruxrs binary at '$ruxrs' (build it, or pass its path)"
ruxrs=$(realpath "$ruxrs")
command -v par2 >/dev/null || die "par2 is not installed (Debian package par2)"

bytes=$((mib * 1048576))
((sectors * 4096 * 10 <= bytes)) || die "$sectors damaged sectors are too many for $mib MiB"
burst=$((bytes / 100 / bursts))
((burst >= 1)) || die "$bursts bursts of 1 % are too many for $mib MiB"
# At most three copies of the file at once (the original, the damaged file kept by a repair
# and the repaired one; or the original, the container and the decoded file), plus recovery
# data and some room.
need=$((bytes * 33 / 10 + 64 * 1048576))

is_tmpfs() { [ "$(stat -f -c %T "$1" 2>/dev/null)" = tmpfs ]; }
avail() { df -P -B1 "$1" | awk 'NR == 2 { printf "%.0f", $4 }'; }
has_room() { [ -d "$1" ] && [ -w "$1" ] && (($(avail "$1") >= need)); }

if [ -n "${4:-}" ]; then
    base=$4
    if [ ! -d "$base" ] || [ ! -w "$base" ]; then die "DIR '$base' is not a writable directory"; fi
    has_room "$base" ||
        die "DIR '$base' has $(($(avail "$base") / 1048576)) MiB free, $((need / 1048576)) MiB are needed"
    is_tmpfs "$base" ||
        echo "warning: '$base' is not a tmpfs: the times include the storage device" >&2
else
    base=
    for candidate in ${TMPDIR:+"$TMPDIR"} /dev/shm; do
        if is_tmpfs "$candidate" && has_room "$candidate"; then
            base=$candidate
            break
        fi
    done
    if [ -z "$base" ]; then
        for candidate in ${TMPDIR:+"$TMPDIR"} /dev/shm; do
            if [ -d "$candidate" ]; then
                echo "  $candidate: $(stat -f -c %T "$candidate"), $(($(avail "$candidate") / 1048576)) MiB free" >&2
            fi
        done
        die "no tmpfs directory with $((need / 1048576)) MiB free; pass DIR, or a smaller SIZE_MIB"
    fi
fi
if is_tmpfs "$base"; then
    # A tmpfs lives in memory: its free space is no use without the memory behind it.
    mem=$(awk '/^MemAvailable:/ { printf "%.0f", $2 * 1024 }' /proc/meminfo)
    ((mem >= need + 512 * 1048576)) ||
        die "only $((mem / 1048576)) MiB of memory available, $((need / 1048576 + 512)) MiB are needed for the files in '$base' and the tools"
fi

dir=$(mktemp -d "$base/ruxrs-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

gnu_time=
if [ -x /usr/bin/time ] && /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then
    gnu_time=/usr/bin/time
fi

echo "ruxrs: $ruxrs ($("$ruxrs" --version 2>&1 | head -n 1))"
echo "par2:  $(command -v par2) ($(par2 --version 2>&1 | head -n 1))"
echo "cpu:   $(nproc) processors, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "dir:   $dir ($(stat -f -c %T "$dir"))"
if [ -n "${CORES:-}" ]; then
    echo "pinned: taskset -c $CORES, ruxrs ${ruxrs_threads[*]}, par2 ${par2_threads[*]}"
else
    echo "pinned: no (CORES unset), default threads"
fi
echo "load before: $(cat /proc/loadavg)"

head -c "$bytes" /dev/urandom > orig
chmod a-w orig
head -c "$burst" /dev/urandom > burst

declare -A best rss overhead load
# step LABEL STATUS COMMAND...: runs the command once (pinned to CORES when given) with its
# output in log, fails unless it returns STATUS, and keeps the best wall time, the load
# average at its start and the largest peak memory of the label.
step() {
    local label=$1 want=$2; shift 2
    local t0 t1 rc=0 l
    l=$(cut -d ' ' -f 1 /proc/loadavg)
    set -- "${pin[@]}" "$@"
    t0=$EPOCHREALTIME
    if [ -n "$gnu_time" ]; then
        "$gnu_time" -f %M -o mem "$@" > log 2>&1 || rc=$?
    else
        "$@" > log 2>&1 || rc=$?
    fi
    t1=$EPOCHREALTIME
    if ((rc != want)); then
        cat log >&2
        die "$label: exit status $rc, $want expected"
    fi
    local t
    t=$(awk -v a="$t0" -v z="$t1" 'BEGIN { printf "%.3f", z - a }')
    if [ -z "${best[$label]:-}" ] || awk -v t="$t" -v b="${best[$label]}" 'BEGIN { exit !(t < b) }'; then
        best[$label]=$t
        load[$label]=$l
    fi
    if [ -n "$gnu_time" ]; then
        local kib
        kib=$(tail -n 1 mem)
        if [ -z "${rss[$label]:-}" ] || ((kib > rss[$label])); then rss[$label]=$kib; fi
    fi
}

same_as_orig() {  # FILE WHAT
    cmp -s "$1" orig || die "$2: the result differs from the original"
}

# Zeroes the same sectors of the working copy for both tools, one in each of `sectors`
# equal stretches of the file.
damage_sectors() {
    local i sector
    for ((i = 0; i < sectors; ++i)); do
        sector=$(((2 * i + 1) * (bytes / 4096) / (2 * sectors)))
        dd if=/dev/zero of=data bs=4096 seek="$sector" count=1 conv=notrunc status=none
    done
    ! cmp -s data orig || die "the damage left the file unchanged"
}

# Overwrites 1 % of the working copy with the same random bytes for both tools: a burst in
# the middle of each of `bursts` equal stretches of the file.
damage_bursts() {
    local i at
    for ((i = 0; i < bursts; ++i)); do
        at=$(((2 * i + 1) * bytes / (2 * bursts) - burst / 2))
        dd if=burst of=data bs="$burst" seek="$at" count=1 oflag=seek_bytes conv=notrunc status=none
    done
    ! cmp -s data orig || die "the damage left the file unchanged"
}

size_of() { stat -c %s "$@" | awk '{ s += $1 } END { printf "%.0f", s }'; }

round_ruxrs() {
    cp orig data
    chmod u+w data
    rm -f data.rux
    step "ruxrs create" 0 "$ruxrs" create "${ruxrs_threads[@]}" -q data
    overhead[ruxrs create]=$(size_of data.rux)
    step "ruxrs verify" 0 "$ruxrs" verify "${ruxrs_threads[@]}" -q data.rux
    damage_sectors
    step "ruxrs repair" 0 "$ruxrs" repair "${ruxrs_threads[@]}" -q data.rux
    same_as_orig data "ruxrs repair"
    damage_bursts
    step "ruxrs verify 1%" 1 "$ruxrs" verify "${ruxrs_threads[@]}" -q data.rux
    step "ruxrs repair 1%" 0 "$ruxrs" repair "${ruxrs_threads[@]}" -q data.rux
    same_as_orig data "ruxrs repair 1 %"
    rm -f data data.[0-9]* data.rux
    step "ruxrs encode" 0 "$ruxrs" encode "${ruxrs_threads[@]}" -q orig data.ctr
    overhead[ruxrs encode]=$(($(size_of data.ctr) - bytes))
    step "ruxrs decode" 0 "$ruxrs" decode "${ruxrs_threads[@]}" -q data.ctr data.out
    same_as_orig data.out "ruxrs decode"
    rm -f data.ctr data.out
}

round_par2() {
    cp orig data
    chmod u+w data
    rm -f data*.par2
    step "par2 create" 0 par2 create -q -q "${par2_threads[@]}" -r14 data.par2 data
    overhead[par2 create]=$(size_of data*.par2)
    step "par2 verify" 0 par2 verify -q -q "${par2_threads[@]}" data.par2
    damage_sectors
    step "par2 repair" 0 par2 repair -q -q "${par2_threads[@]}" data.par2
    same_as_orig data "par2 repair"
    rm -f data.[0-9]*
    damage_bursts
    step "par2 verify 1%" 1 par2 verify -q -q "${par2_threads[@]}" data.par2
    step "par2 repair 1%" 0 par2 repair -q -q "${par2_threads[@]}" data.par2
    same_as_orig data "par2 repair 1 %"
    rm -f data data.[0-9]* data*.par2
}

for ((r = 0; r < reps || r < par2_reps; ++r)); do
    if ((r % 2 == 0)); then
        ((r >= reps)) || round_ruxrs
        ((r >= par2_reps)) || round_par2
    else
        ((r >= par2_reps)) || round_par2
        ((r >= reps)) || round_ruxrs
    fi
done

echo "load after:  $(cat /proc/loadavg)"
echo
echo "file: $bytes bytes ($mib MiB) of random data; best of $reps round(s) of ruxrs," \
    "$par2_reps of par2; repair after $sectors zeroed 4 KiB sectors (repair), after" \
    "$bursts bursts of $burst random bytes, 1 % of the file (verify 1%, repair 1%)"
pct() { awk -v o="$1" -v b="$bytes" 'BEGIN { printf "%.2f %%", 100 * o / b }'; }
echo "overhead: ruxrs create (FILE.rux) +$(pct "${overhead[ruxrs create]}")" \
    "(${overhead[ruxrs create]} bytes)," \
    "par2 create -r14 (all .par2 files) +$(pct "${overhead[par2 create]}")" \
    "(${overhead[par2 create]} bytes)," \
    "ruxrs encode (container beyond the file) +$(pct "${overhead[ruxrs encode]}")"
echo
header=$(printf "%-16s %9s %9s %6s" step seconds MB/s load)
[ -n "$gnu_time" ] && header+=$(printf " %12s" "max RSS MiB")
header+=$(printf " %12s" "ruxrs/par2")
echo "$header"
for label in "ruxrs create" "par2 create" "ruxrs verify" "par2 verify" \
    "ruxrs verify 1%" "par2 verify 1%" "ruxrs repair" "par2 repair" \
    "ruxrs repair 1%" "par2 repair 1%" "ruxrs encode" "ruxrs decode"; do
    line=$(awk -v l="$label" -v b="$bytes" -v t="${best[$label]}" -v a="${load[$label]}" \
        'BEGIN { printf "%-16s %9.3f %9.1f %6.2f", l, t, b / t / 1e6, a }')
    [ -n "$gnu_time" ] && line+=$(awk -v k="${rss[$label]}" 'BEGIN { printf " %12.1f", k / 1024 }')
    other=${label/ruxrs/par2}
    if [[ $label == ruxrs* && -n "${best[$other]:-}" ]]; then
        # Ratio of speeds: par2's time over ruxrs's.
        line+=$(awk -v r="${best[$label]}" -v p="${best[$other]}" 'BEGIN { printf " %11.2fx", p / r }')
    fi
    echo "$line"
done
[ -n "$gnu_time" ] || echo "(no GNU time at /usr/bin/time: peak memory not measured)"

echo
printf "%-38s %12s %8s %8s\n" goal ruxrs/par2 goal met
goal() {  # WHAT STEP GOAL
    awk -v w="$1" -v r="${best[ruxrs $2]}" -v p="${best[par2 $2]}" -v g="$3" \
        'BEGIN { x = p / r; printf "%-38s %11.2fx %7sx %8s\n", w, x, g, (x >= g ? "yes" : "no") }'
}
goal "create" create 100
goal "verify, intact" verify 40
goal "verify, damaged (1 % in $bursts places)" "verify 1%" 15
goal "repair, 1 % in $bursts places" "repair 1%" 25
