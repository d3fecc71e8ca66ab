#!/usr/bin/env python3
"""Python benchmark: ruxdi's ShardCodec beside zfec and pyeclib, RSCodec beside the C API.

Run with the installed package (python/bench/README.md):
    python bench_codecs.py [--reps N] [--lib-build DIR]

Every contender runs on the same data in turns within each repetition; lines give the median
rate in MB/s (10^6 message bytes per second) and ratios of medians. Every result is checked.
Not a test: it prints figures and the goals beside them, and asserts nothing about speed.
"""
import argparse
import ctypes
import os
import pathlib
import statistics
import subprocess
import sys
import threading
import time

import ruxdi

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent


def cpu_name():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def timed(fn, reps, data_bytes):
    """Median MB/s of fn over reps runs (fn does data_bytes of work per run)."""
    rates = []
    for _ in range(reps):
        t = time.perf_counter()
        fn()
        rates.append(data_bytes / (time.perf_counter() - t) / 1e6)
    return statistics.median(rates)


def race(contenders, reps, data_bytes):
    """Runs the contenders in turns, one run each per repetition; median MB/s of each."""
    rates = {name: [] for name in contenders}
    for fn in contenders.values():
        fn()  # warm up
    for _ in range(reps):
        for name, fn in contenders.items():
            t = time.perf_counter()
            fn()
            rates[name].append(data_bytes / (time.perf_counter() - t) / 1e6)
    return {name: statistics.median(r) for name, r in rates.items()}


def show(title, rates, ours, goals=()):
    print(f"\n{title}")
    for name, rate in rates.items():
        ratio = "" if name == ours else f"   ours/{name} = {rates[ours] / rate:6.2f}x"
        print(f"  {name:34s} {rate:9.1f} MB/s{ratio}")
    for peer, goal in goals:
        if peer in rates:
            got = rates[ours] / rates[peer]
            print(f"  goal: >= {goal}x {peer}: {got:.2f}x {'met' if got >= goal else 'NOT met'}")


OURS = "ruxdi ShardCodec.encode"


def shard_peers(k, m, size, stripes, reps):
    data = [[os.urandom(size) for _ in range(k)] for _ in range(stripes)]
    codec = ruxdi.ShardCodec(k + m, k)
    parity = [[bytearray(size) for _ in range(m)] for _ in range(stripes)]
    expected = [[bytes(p) for p in codec.encode(d)] for d in data]
    contenders = {}

    # encode makes its parity buffers as the peers do; encode_into writes the same stripes'
    # parity buffers again on each run (more memory touched than buffers freed and reused).
    def ours():
        for d in data:
            codec.encode(d)
    contenders[OURS] = ours

    def ours_into():
        for d, p in zip(data, parity):
            codec.encode_into(d, p)
    contenders["ruxdi ShardCodec.encode_into"] = ours_into

    import zfec
    zenc = zfec.Encoder(k, k + m)
    wanted = list(range(k, k + m))
    # zfec's matrix is its own, so its parity differs from ours; check that it decodes.
    z = zenc.encode(data[0], wanted)
    zdec = zfec.Decoder(k, k + m)
    got = zdec.decode(list(z[:m]) + data[0][m:], wanted[:m] + list(range(m, k)))
    assert [bytes(b) for b in got] == data[0]

    def zfec_encode():
        for d in data:
            zenc.encode(d, wanted)
    contenders["zfec Encoder.encode"] = zfec_encode

    skipped = []
    try:
        from pyeclib.ec_iface import ECDriver
    except ImportError as e:
        ECDriver = None
        skipped.append(f"pyeclib: not importable ({e})")
    joined = [b"".join(d) for d in data]
    if ECDriver:
        for backend in ("liberasurecode_rs_vand", "jerasure_rs_vand"):
            try:
                drv = ECDriver(k=k, m=m, ec_type=backend)
                frags = drv.encode(joined[0])
                assert drv.decode(frags[:k]) == joined[0]
            except Exception as e:
                skipped.append(f"pyeclib {backend}: {type(e).__name__}: {str(e).strip()[:120]}")
                continue

            def peclib(drv=drv):
                for j in joined:
                    drv.encode(j)
            contenders[f"pyeclib {backend}"] = peclib
    rates = race(contenders, reps, k * size * stripes)
    for d, p, e in zip(data, parity, expected):
        assert [bytes(x) for x in p] == e
    return rates, skipped


def build_c_side(build_dir):
    """The library as a user builds it (Release, shared) and the C timing helper on it."""
    build_dir = pathlib.Path(build_dir)
    stage = build_dir / "stage"
    helper = build_dir / "rs_c_loop.so"
    # Built incrementally on every run, so that it is the library of this tree.
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "6"))
    quiet = dict(check=True, env=env, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "-S", str(REPO), "-B", str(build_dir / "lib"), "-DCMAKE_BUILD_TYPE=Release",
                    "-DRUXDI_BUILD_TESTS=OFF", "-DRUXDI_BUILD_CLI=OFF", "-DRUXDI_BUILD_EXAMPLES=OFF",
                    f"-DCMAKE_INSTALL_PREFIX={stage}", "-DCMAKE_INSTALL_LIBDIR=lib"], **quiet)
    subprocess.run(["cmake", "--build", str(build_dir / "lib")], **quiet)
    subprocess.run(["cmake", "--install", str(build_dir / "lib")], **quiet)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", str(helper), str(HERE / "rs_c_loop.c"),
                    f"-I{stage}/include", f"-L{stage}/lib", "-lruxdi", f"-Wl,-rpath,{stage}/lib"], check=True)
    lib = ctypes.CDLL(str(helper))
    core = ctypes.CDLL(str(stage / "lib" / "libruxdi.so"))
    return lib, core


class CCodec:
    """RS(255, 223)-style contexts made through the C API, for the helper's loops."""

    def __init__(self, core, nsym, n=255):
        self.n, self.k = n, n - nsym
        i32 = ctypes.c_int32
        size = i32()
        assert core.ruxsGFGetSize_8u(8, ctypes.byref(size)) == 0
        self.field = ctypes.create_string_buffer(size.value)
        coeffs = (ctypes.c_uint8 * 9)(*[(0x11D >> i) & 1 for i in range(9)])
        assert core.ruxsGFInit_8u(8, coeffs, self.field) == 0
        assert core.ruxsRSEncodeGetSize_8u(n, self.k, ctypes.byref(size)) == 0
        self.enc = ctypes.create_string_buffer(size.value)
        assert core.ruxsRSEncodeInit_8u(n, self.k, self.field, 1, self.enc) == 0
        assert core.ruxsRSDecodeGetSize_8u(n, self.k, ctypes.byref(size)) == 0
        self.dec = ctypes.create_string_buffer(size.value)
        assert core.ruxsRSDecodeInit_8u(n, self.k, self.field, 1, self.dec) == 0
        self.buffer = ctypes.create_string_buffer(4096)


C_ENCODE = "C loop, ruxsRSEncode_8u"
C_DECODE = "C loop, ruxsRSDecodeBMPositions_8u"


def rs_vs_c(reps, build_dir):
    lib, core = build_c_side(build_dir)
    rs = ruxdi.RSCodec(32)
    c = CCodec(core, 32)
    data = os.urandom(1 << 20)
    encoded = rs.encode(data)
    c_out = ctypes.create_string_buffer(len(encoded))
    c_msg = ctypes.create_string_buffer(len(data))
    c_word = ctypes.create_string_buffer(len(encoded))
    lib.rs_encode_all.argtypes = [ctypes.c_char_p, ctypes.c_int64, ctypes.c_void_p, ctypes.c_void_p,
                                  ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p]
    lib.rs_decode_all.argtypes = [ctypes.c_char_p, ctypes.c_int64, ctypes.c_void_p, ctypes.c_void_p,
                                  ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p, ctypes.c_int32]
    enc_bytes = bytes(encoded)

    def c_encode():
        assert lib.rs_encode_all(data, len(data), c_out, c.enc, c.n, c.k, c.buffer) == 0

    def c_decode(positions):
        return lambda: lib.rs_decode_all(enc_bytes, len(enc_bytes), c_msg, c_word, c.dec, c.n, c.k, c.buffer,
                                         positions) == 0 or sys.exit("C decode failed")

    enc_rates = race({"ruxdi RSCodec(32).encode": lambda: rs.encode(data), C_ENCODE: c_encode},
                     reps, len(data))
    dec_rates = race({"ruxdi RSCodec(32).decode": lambda: rs.decode(enc_bytes), C_DECODE: c_decode(1),
                      "C loop, ruxsRSDecodeBM_8u": c_decode(0), "ruxdi RSCodec(32).check": lambda: rs.check(enc_bytes)},
                     reps, len(data))
    assert c_out.raw == bytes(encoded) and c_msg.raw == data and rs.decode(enc_bytes)[0] == data
    assert rs.check(enc_bytes) == [True] * len(range(0, len(enc_bytes), 255))
    return enc_rates, dec_rates


def threads_vs_one(reps, shard_kib=64, passes=100):
    # About 14 MiB of stripes coded `passes` times over: the threads' work, not the memory's
    # speed; a run long enough (a tenth of a second and more) that starting the threads and
    # getting them onto CPUs of a busy machine is not what it measures.
    k, m, size = 10, 4, shard_kib * 1024
    stripes = max(4, 16 * 64 // shard_kib)
    codec = ruxdi.ShardCodec(k + m, k)
    data = [[os.urandom(size) for _ in range(k)] for _ in range(stripes)]
    parity = [[bytearray(size) for _ in range(m)] for _ in range(stripes)]

    def run(threads):
        def work(t):
            for _ in range(passes):
                for i in range(t, stripes, threads):
                    codec.encode_into(data[i], parity[i])
        if threads == 1:
            work(0)
            return
        ts = [threading.Thread(target=work, args=(t,)) for t in range(threads)]
        for th in ts:
            th.start()
        for th in ts:
            th.join()

    busy = {}

    def measured(threads):
        def fn():
            cpu, wall = time.process_time(), time.perf_counter()
            run(threads)
            busy.setdefault(threads, []).append((time.process_time() - cpu) / (time.perf_counter() - wall))
        return fn

    rates = race({"1 thread": measured(1), "4 threads": measured(4)}, reps, k * size * stripes * passes)
    for threads, b in sorted(busy.items()):
        print(f"  {threads} thread(s): the process kept {statistics.median(b):.2f} CPUs busy (median)")
    expected = [[bytes(p) for p in codec.encode(d)] for d in data[:4]]
    assert [[bytes(p) for p in par] for par in parity[:4]] == expected
    return rates


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--reps", type=int, default=9)
    ap.add_argument("--lib-build", default=str(REPO / "build" / "python-bench"),
                    help="where the C library and the timing helper are built (default build/python-bench)")
    ap.add_argument("--thread-shard-kib", type=int, default=64, help="shard size of the thread comparison")
    ap.add_argument("--thread-passes", type=int, default=100, help="times the thread comparison codes its stripes")
    args = ap.parse_args()
    print(f"CPU: {cpu_name()}; {os.cpu_count()} logical CPUs; load average {os.getloadavg()[0]:.1f}")
    print(f"ruxdi {ruxdi.library_version} from {ruxdi.__file__}; Python {sys.version.split()[0]}")

    rates, skipped = shard_peers(10, 4, 64 * 1024, 24, args.reps)
    show("Shard encode, k=10, m=4, 64 KiB shards (MB/s of data shards)", rates, OURS,
         [("zfec Encoder.encode", 4), ("pyeclib liberasurecode_rs_vand", 1.5), ("pyeclib jerasure_rs_vand", 1.5)])
    for s in skipped:
        print("  skipped:", s)
    rates, skipped = shard_peers(223, 32, 16 * 1024, 2, args.reps)
    show("Shard encode, k=223, m=32, 16 KiB shards", rates, OURS,
         [("zfec Encoder.encode", 20)])
    for s in skipped:
        print("  skipped:", s)

    enc, dec = rs_vs_c(args.reps, args.lib_build)
    show("RSCodec(32) on 1 MiB: encode", enc, "ruxdi RSCodec(32).encode")
    show("RSCodec(32) on 1 MiB: clean decode (and check, one bool per chunk)", dec, "ruxdi RSCodec(32).decode")
    for name, r, c in (("encode", enc, C_ENCODE), ("decode", dec, C_DECODE)):
        slow = r[c] / r[f"ruxdi RSCodec(32).{name}"]
        print(f"  goal: {name} within 1.3x of the same work in C: C/ours = {slow:.2f}x {'met' if slow <= 1.3 else 'NOT met'}")

    t = threads_vs_one(args.reps, args.thread_shard_kib, args.thread_passes)
    show(f"ShardCodec.encode_into, k=10, m=4, {args.thread_shard_kib} KiB shards, one codec, "
         f"the same stripes {args.thread_passes} times", t, "4 threads")
    got = t["4 threads"] / t["1 thread"]
    print(f"  goal: 4 threads >= 3x one: {got:.2f}x {'met' if got >= 3 else 'NOT met'}")
    print(f"\nload average at the end {os.getloadavg()[0]:.1f} (other work on the machine lowers the thread figures)")


if __name__ == "__main__":
    main()
