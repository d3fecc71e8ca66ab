#!/usr/bin/env bash
# Installs what is missing, builds the ruxrs tool and walks through its main job on sample
# data in a temporary directory: recovery data is created beside a file, the file is
# damaged (scattered bytes, a long burst, a byte inserted), verified and repaired in place;
# then a container is made, cut short and decoded. Exit status 0 when every step behaved
# as shown. Usage: tools/demo.sh [-q]
set -euo pipefail
cd "$(dirname "$0")/.."
quiet=0
[ "${1:-}" = "-q" ] && quiet=1
bash tools/setup.sh base
cmake --preset native >/dev/null
cmake --build --preset native --target ruxrs -j >/dev/null
ruxrs=$PWD/build/native/bin/ruxrs
dir=$(mktemp -d "${TMPDIR:-/tmp}/ruxrs-demo-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

say() { [ $quiet -eq 1 ] || printf '\n\033[1m%s\033[0m\n' "$*"; }
run() { [ $quiet -eq 1 ] || echo "\$ ruxrs $*"; "$ruxrs" "$@" | { [ $quiet -eq 1 ] && cat >/dev/null || cat; }; }
# Overwrites count bytes at offset of file with bytes from a generator.
poke() { dd if="$1" of="$2" bs=1 seek="$3" count="$4" conv=notrunc status=none; }

say "Sample data: 8 MB of text-like bytes, and a copy to compare with"
head -c 6000000 /dev/urandom | base64 -w 100 > photos.tar
cp photos.tar original.tar

say "1. Recovery data beside the file (the file stays as it is)"
run create photos.tar
ls -l photos.tar photos.tar.rux | awk '{ print $5, $9 }'

say "2. Damage: 300 scattered bytes"
for i in $(seq 1 300); do poke /dev/urandom photos.tar $(( (RANDOM * 32768 + RANDOM) % 8000000 )) 1; done
set +e
run verify photos.tar.rux
status=$?
set -e
[ $status -eq 1 ] || { echo "verify should have found the damage" >&2; exit 1; }

say "3. Repair in place (the damaged file is kept as photos.tar.1)"
run repair photos.tar.rux
cmp photos.tar original.tar
[ $quiet -eq 1 ] || echo "photos.tar is byte for byte the original"

say "4. Damage again: a 600 KiB burst of zeros, and one byte inserted further on"
poke /dev/zero photos.tar 3000000 614400
{ head -c 6000000 photos.tar; printf 'X'; tail -c +6000001 photos.tar; } > moved && mv moved photos.tar
run repair photos.tar.rux
cmp photos.tar original.tar
[ $quiet -eq 1 ] || echo "photos.tar is byte for byte the original (backups: $(ls photos.tar.* | grep -v rux | tr '\n' ' '))"

say "5. A container holding the file, its last 10,000 bytes cut off, decoded"
run encode original.tar archive.rux
head -c $(( $(stat -c %s archive.rux) - 10000 )) archive.rux > cut.rux
run decode cut.rux restored.tar
cmp restored.tar original.tar
echo "demo: every step behaved as shown"
