"""The extension carries the library's run-time kernel choice: with the loader told to
withhold AVX2, and SSSE3 too, every result is byte for byte the same (the library steps
down to SSSE3 and to the portable path instead of failing)."""
import os
import subprocess
import sys

import pytest

SCRIPT = r"""
import hashlib, random
import ruxdi
rng = random.Random(7)
h = hashlib.sha256()
for nsym, c_exp in ((32, 8), (16, 8), (4, 4)):
    rs = ruxdi.RSCodec(nsym, c_exp=c_exp)
    data = bytes(rng.randrange(1 << c_exp) for _ in range(5000))
    encoded = rs.encode(data)
    damaged = bytearray(encoded)
    for p in rng.sample(range(len(damaged)), 40):
        damaged[p] ^= rng.randrange(1, 1 << c_exp)
    h.update(encoded)
    for decoder in ("bm", "euclid"):
        try:
            message, _, positions = ruxdi.RSCodec(nsym, c_exp=c_exp, decoder=decoder).decode(damaged)
            h.update(message + bytes(str(positions), "ascii"))
        except ruxdi.ReedSolomonError as e:
            h.update(str(e).encode())
    h.update(bytes(rs.check(damaged)))
sc = ruxdi.ShardCodec(255, 223)
shards = [bytes(rng.randrange(256) for _ in range(3000)) for _ in range(223)]
shards += sc.encode(shards)
h.update(b"".join(shards[223:]))
shards = [bytearray(s) for s in shards]
shards[5][17] ^= 1
h.update(sc.check(shards).bad_map)
for i in range(0, 255, 9):
    shards[i][:] = bytes(3000)
h.update(bytes(str(sc.rebuild(shards, list(range(0, 255, 9)))), "ascii") + b"".join(shards))
print(h.hexdigest())
"""


def digest(tunables):
    env = dict(os.environ)
    env.pop("GLIBC_TUNABLES", None)
    if tunables:
        env["GLIBC_TUNABLES"] = "glibc.cpu.hwcaps=" + tunables
    done = subprocess.run([sys.executable, "-c", SCRIPT], env=env, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="GLIBC_TUNABLES is glibc's")
def test_every_kernel_choice_gives_the_same_bytes():
    assert digest("-AVX2") == digest("") == digest("-AVX2,-SSSE3")
