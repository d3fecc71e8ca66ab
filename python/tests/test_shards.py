"""ShardCodec: stripes against per-codeword coding (RSCodec, libfec), in place on buffers."""
import mmap
import threading

import numpy as np
import pytest

from ruxdi import ReedSolomonError, RSCodec, RuxdiError, ShardCodec

# (n, k, prim, c_exp, fcr)
CODES = [(14, 10, 0x11D, 8, 0), (255, 223, 0x11D, 8, 0), (20, 17, 0x187, 8, 5), (15, 11, 0x13, 4, 1), (7, 3, 0xB, 3, 0)]
CODE_IDS = [f"RS({c[0]},{c[1]})-prim{c[2]:#x}-fcr{c[4]}" for c in CODES]


def stripe(rng, n, k, c_exp, length):
    return [bytes(rng.randrange(1 << c_exp) for _ in range(length)) for _ in range(k)]


@pytest.mark.parametrize("code", CODES, ids=CODE_IDS)
def test_parity_columns_are_the_codewords_of_the_columns(code, rng, libfec):
    n, k, prim, c_exp, fcr = code
    sc = ShardCodec(n, k, prim=prim, c_exp=c_exp, fcr=fcr)
    rs = RSCodec(n - k, nsize=n, fcr=fcr, prim=prim, c_exp=c_exp)
    length = 37
    data = stripe(rng, n, k, c_exp, length)
    parity = sc.encode(data)
    assert len(parity) == n - k and all(isinstance(p, bytearray) and len(p) == length for p in parity)
    for j in range(length):
        column = bytes(s[j] for s in data + parity)
        assert column == rs.encode(column[:k])
        assert column == libfec.encode_chunk(c_exp, prim, fcr, n - k, column[:k])
    assert sc.check(data + parity) == (0, None, bytes((length + 7) // 8))


def test_encode_into_numpy_rows_and_mmap_in_place(rng):
    sc = ShardCodec(14, 10)
    data = np.frombuffer(bytes(rng.randrange(256) for _ in range(10 * 4096)), np.uint8).reshape(10, 4096)
    expected = sc.encode(list(data))
    parity = np.zeros((4, 4096), np.uint8)
    assert sc.encode_into(data, parity) is None
    assert [bytes(row) for row in parity] == [bytes(p) for p in expected]
    with mmap.mmap(-1, 4 * 4096) as m:
        views = [memoryview(m)[i * 4096:(i + 1) * 4096] for i in range(4)]
        sc.encode_into([bytes(row) for row in data], views)
        assert m[:] == b"".join(expected)
        for v in views:
            v.release()


@pytest.mark.parametrize("code", CODES, ids=CODE_IDS)
def test_check_finds_exactly_the_damaged_columns(code, rng):
    n, k, prim, c_exp, fcr = code
    sc = ShardCodec(n, k, prim=prim, c_exp=c_exp, fcr=fcr)
    length = 300
    data = stripe(rng, n, k, c_exp, length)
    shards = [bytearray(s) for s in data + sc.encode(data)]
    damaged = sorted(rng.sample(range(length), 12))
    for j in damaged:
        shards[rng.randrange(n)][j] ^= rng.randrange(1, 1 << c_exp)
    result = sc.check(shards)
    assert (result.bad_count, result.first_bad, result.bad_columns) == (12, damaged[0], damaged)
    assert not result.ok
    assert sc.check(shards, want_map=False) == (12, damaged[0], None)


@pytest.mark.parametrize("code", CODES, ids=CODE_IDS)
def test_rebuild_restores_erased_shards_and_reports_remaining_errors(code, rng):
    n, k, prim, c_exp, fcr = code
    sc = ShardCodec(n, k, prim=prim, c_exp=c_exp, fcr=fcr)
    rs = RSCodec(n - k, nsize=n, fcr=fcr, prim=prim, c_exp=c_exp)
    length = 64
    data = stripe(rng, n, k, c_exp, length)
    original = data + [bytes(p) for p in sc.encode(data)]
    for erased_count in range(n - k + 1):
        erased = rng.sample(range(n), erased_count)
        shards = [bytearray(s) if i in erased else s for i, s in enumerate(original)]
        for i in erased:
            shards[i][:] = bytes(rng.randrange(256) for _ in range(length))  # junk, even out of the field
        assert sc.rebuild(shards, erased) == (0, None, None)
        assert [bytes(s) for s in shards] == original
    # Erasures and one error in a survivor: that column stays bad, and the per-codeword
    # decoder with the same erasures corrects it.
    if n - k >= 3:
        erased = rng.sample(range(n), n - k - 2)
        survivor = next(i for i in range(n) if i not in erased)
        shards = [bytearray(s) for s in original]
        shards[survivor][5] ^= 1
        result = sc.rebuild(shards, erased)
        assert (result.bad_count, result.first_bad) == (1, 5)
        column = bytes(s[5] for s in shards)
        _, corrected, positions = rs.decode(column, erase_pos=erased)
        assert corrected == bytes(s[5] for s in original)
        assert survivor in positions


def test_refused_calls_raise_with_the_status_and_write_nothing():
    sc = ShardCodec(6, 4)
    small = ShardCodec(7, 3, c_exp=3)
    data = [bytes([i]) * 8 for i in range(4)]
    parity = [bytearray(8) for _ in range(2)]
    whole = bytearray(12)
    cases = [
        (lambda: sc.encode(data[:3]), RuxdiError, "ruxStatusBadArgument", "expected 4 shards, got 3"),
        (lambda: sc.encode(b"abcd"), TypeError, None, "sequence"),
        (lambda: sc.encode([b"x" * 8] * 3 + [5]), TypeError, None, "shard 3"),
        (lambda: sc.encode(data[:3] + [b"x" * 7]), RuxdiError, "ruxStatusBadArgument", "shard 3 holds 7 bytes"),
        (lambda: sc.encode_into(data, [bytearray(8), b"\0" * 8]), TypeError, None, "shard 1 is read-only"),
        (lambda: sc.encode_into(data, [bytearray(8), bytearray(9)]), RuxdiError, "ruxStatusBadArgument", "9 bytes"),
        (lambda: sc.encode_into(data, parity[:1]), RuxdiError, "ruxStatusBadArgument", "expected 2 shards"),
        (lambda: sc.check(data + parity[:1]), RuxdiError, "ruxStatusBadArgument", "expected 6 shards"),
        (lambda: sc.rebuild(data + parity, [6]), RuxdiError, "ruxStatusBadArgument", "outside 0 ... 5"),
        (lambda: sc.rebuild(data + parity, [4, 4]), RuxdiError, "ruxStatusBadArgument", None),
        (lambda: sc.rebuild(data + parity, [4, 5, 0]), ReedSolomonError, "ruxStatusDecodeFailure", "3 erased"),
        (lambda: sc.rebuild(data + [bytearray(8), b"\0" * 8], [5]), TypeError, None, "shard 5 is read-only"),
        (lambda: small.encode([b"\x08", b"\0", b"\0"]), RuxdiError, "ruxStatusOutOfRange", None),
        (lambda: small.check([b"\0"] * 6 + [b"\xff"]), RuxdiError, "ruxStatusOutOfRange", None),
        (lambda: sc.encode_into(data, [parity[0], parity[0]]), RuxdiError, "ruxStatusBadArgument", "overlaps"),
        (lambda: sc.encode_into(data[:3] + [parity[0]], parity), RuxdiError, "ruxStatusBadArgument",
         "shard 4, which is written, overlaps shard 3"),
        (lambda: sc.encode_into(data, [memoryview(whole)[:8], memoryview(whole)[4:12]]), RuxdiError,
         "ruxStatusBadArgument", "overlaps"),
        (lambda: sc.rebuild([bytearray(8)] * 6, [0]), RuxdiError, "ruxStatusBadArgument", "overlaps"),
        (lambda: sc.encode([np.zeros((8, 2), np.uint8)[:, 0]] * 4), TypeError, None, "contiguous"),
        (lambda: ShardCodec(6, 6), RuxdiError, "ruxStatusOutOfRange", None),
        (lambda: ShardCodec(256, 200), RuxdiError, "ruxStatusOutOfRange", None),
        (lambda: ShardCodec(16, 8, c_exp=4), RuxdiError, "ruxStatusOutOfRange", None),
        (lambda: ShardCodec(6, 4, generator=4), RuxdiError, "ruxStatusBadArgument", "generator 4"),
    ]
    for call, exc, status, match in cases:
        with pytest.raises(exc, match=match) as e:
            call()
        if status:
            assert e.value.status == status
    assert parity == [bytearray(8)] * 2 and whole == bytearray(12)
    # An empty stripe has nothing to code, but its erasure list is still checked.
    assert sc.encode([b""] * 4) == [bytearray(), bytearray()]
    assert sc.check([b""] * 6) == (0, None, b"")
    assert sc.rebuild([bytearray()] * 6, [0, 5]) == (0, None, None)
    with pytest.raises(RuxdiError, match="ruxStatusBadArgument"):
        sc.rebuild([bytearray(), bytearray()] + [b""] * 4, [0, 0])
    # Shards that are only read may share memory: one zero buffer for several data shards.
    zero = bytes(8)
    assert sc.encode([zero, zero, data[2], zero]) == sc.encode([bytes(8), bytes(8), data[2], bytes(8)])


def test_threads_sharing_one_codec_get_the_single_thread_results(rng):
    sc = ShardCodec(20, 16)
    rs = RSCodec(16)
    stripes = [[bytes(rng.randrange(256) for _ in range(2048)) for _ in range(16)] for _ in range(8)]
    expected = [[bytes(p) for p in sc.encode(s)] for s in stripes]
    messages = [bytes(rng.randrange(256) for _ in range(3000)) for _ in range(8)]
    encoded = [rs.encode(m) for m in messages]
    damaged = []
    for e in encoded:
        d = bytearray(e)
        for p in range(0, len(d), 97):
            d[p] ^= 0xA5
        damaged.append(bytes(d))
    failures = []
    start = threading.Barrier(8)

    def work(t):
        start.wait()
        for _ in range(20):
            got = [bytes(p) for p in sc.encode(stripes[t])]
            shards = [bytearray(s) for s in stripes[t]] + [bytearray(p) for p in got]
            shards[3][:] = bytes(2048)
            rebuilt = sc.rebuild(shards, [3])
            message = rs.decode(damaged[t])[0]
            if got != expected[t] or rebuilt.bad_count or bytes(shards[3]) != stripes[t][3] or message != messages[t]:
                failures.append(t)

    threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    assert failures == []
