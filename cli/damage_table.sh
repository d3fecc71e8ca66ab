#!/usr/bin/env bash
# Runs the damage table on a large file with the tool's defaults, in both modes: recovery
# data beside the file (create, damage the file, repair) and a container (encode, damage
# the container, decode). Each row prints the exit status and whether the result is byte for
# byte the original ("exact"), so that a claimed success is checked, never taken on trust.
# Usage: cli/damage_table.sh [RUXRS_BINARY] [FILE] [DIR]
#   FILE: the file to protect (default: 64 MiB of random bytes); DIR: scratch directory
#   (default: /dev/shm, else $TMPDIR).
set -euo pipefail
ruxrs=$(realpath "${1:-build/native/bin/ruxrs}")
source_file=${2:-}
base=${3:-/dev/shm}
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
dir=$(mktemp -d "$base/ruxrs-damage-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
if [ -n "$source_file" ]; then cp "$source_file" original; else head -c $((64 << 20)) /dev/urandom > original; fi
size=$(stat -c %s original)

# ranges LOG: the number of ranges a report could not restore (it lists 20, then sums up).
ranges() {
    local n
    n=$(sed -n 's/^result: .* in \([0-9]*\) ranges\{0,1\} could not be restored.*/\1/p' "$1")
    echo "${n:-0}"
}

# damage NAME FILE: applies the damage called NAME to FILE in place (the data's length
# sizing what is proportional to the parity).
damage() {
    python3 - "$1" "$2" "$size" <<'PY'
import random, sys
name, path, data_length = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = bytearray(open(path, 'rb').read())
rng = random.Random(12345)
mid = len(d) // 2
def flips(count):
    for _ in range(count):
        d[rng.randrange(len(d))] ^= rng.randrange(1, 256)
if name == 'flips1000': flips(1000)
elif name == 'flips100k': flips(100000)
elif name == 'flips1M': flips(1000000)
elif name == 'sectors20':
    for s in rng.sample(range(len(d) // 4096), 20): d[s * 4096:(s + 1) * 4096] = bytes(4096)
elif name in ('sect40pct', 'sect50pct'):  # 512-byte sectors anywhere, 40 or 50 % of the parity
    count = int(data_length * 0.1435 * int(name[4:6]) / 100 / 512)
    for s in rng.sample(range(len(d) // 512), count):
        d[s * 512:(s + 1) * 512] = bytes(rng.randrange(256) for _ in range(512))
elif name == 'ends64k':  # the first and the last 64 KiB
    for at in (0, len(d) - 65536): d[at:at + 65536] = bytes(rng.randrange(256) for _ in range(65536))
elif name == 'burst64k': d[mid:mid + 65536] = bytes(65536)
elif name == 'burst1M': d[mid:mid + (1 << 20)] = bytes(1 << 20)
elif name == 'cut10000': del d[-10000:]
elif name == 'cut1': del d[-1:]
elif name == 'insert1': d[mid:mid] = b'\x5a'
elif name == 'delete1': del d[mid]
elif name == 'insdel':
    d[len(d) // 3:len(d) // 3] = b'\x5a'
    del d[2 * len(d) // 3]
elif name == 'flip4k':
    for i in range(100, len(d), 4096): d[i] ^= rng.randrange(1, 256)
elif name == 'flip512':
    for i in range(0, len(d), 512): d[i] ^= 0x5a
elif name == 'first512': d[:512] = bytes(512)
elif name == 'junk': d += bytes(rng.randrange(256) for _ in range(5000))
elif name == 'beyond':  # three times a region's reach, in the middle
    d[mid:mid + 6 * (1 << 20)] = bytes(6 * (1 << 20))
else: sys.exit('unknown damage ' + name)
open(path, 'wb').write(d)
PY
}

rows=(flips1000 sectors20 sect40pct sect50pct ends64k burst64k burst1M cut10000 cut1 insert1 delete1 insdel
      flip4k flip512 first512 junk flips100k flips1M beyond)
"$ruxrs" create -q original >/dev/null
"$ruxrs" encode -q original container >/dev/null
printf 'file: %s bytes; recovery file +%.2f %%, container +%.2f %%\n' "$size" \
    "$(awk -v a="$(stat -c %s original.rux)" -v b="$size" 'BEGIN { print 100 * a / b }')" \
    "$(awk -v a="$(stat -c %s container)" -v b="$size" 'BEGIN { print 100 * (a - b) / b }')"
printf '%-10s | %-28s | %-28s\n' damage "create, damage file, repair" "encode, damage container, decode"
for row in "${rows[@]}"; do
    # Recovery file: the file is damaged and repaired in place.
    mkdir -p side && cp original side/original && cp original.rux side/original.rux
    damage "$row" side/original
    set +e
    "$ruxrs" repair -q side/original.rux > side.log 2>&1
    rs=$?
    set -e
    if cmp -s side/original original; then rres=exact; else rres=differs; fi
    bad=$(ranges side.log)
    rm -rf side
    # Container: the container is damaged and decoded.
    cp container c
    damage "$row" c
    set +e
    "$ruxrs" decode -q c out > cont.log 2>&1
    cs=$?
    set -e
    if [ -f out ] && cmp -s out original; then cres=exact; else cres=differs; fi
    cbad=$(ranges cont.log)
    rm -f c out
    printf '%-10s | exit %d, %-7s, %3s ranges  | exit %d, %-7s, %3s ranges\n' "$row" "$rs" "$rres" "$bad" "$cs" "$cres" "$cbad"
done
