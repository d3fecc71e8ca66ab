"""RSCodec: reedsolo's chunk layout and parameters, checked against libfec and mathematics."""
import array
import mmap

import numpy as np
import pytest

import ruxdi
from ruxdi import ReedSolomonError, RSCodec, RuxdiError

# (nsym, nsize, fcr, prim, c_exp): full-length and shortened codes, several fields and fcr.
CODES = [
    (32, 255, 0, 0x11D, 8),
    (10, 255, 1, 0x11D, 8),
    (16, 64, 120, 0x187, 8),
    (6, 63, 3, 0x43, 6),
    (4, 15, 0, 0x13, 4),
    (2, 7, 1, 0xB, 3),
]
CODE_IDS = [f"nsym{c[0]}-nsize{c[1]}-fcr{c[2]}-prim{c[3]:#x}" for c in CODES]


def make(code, **kw):
    nsym, nsize, fcr, prim, c_exp = code
    return RSCodec(nsym, nsize, fcr, prim, 2, c_exp, **kw)


def random_data(rng, c_exp, length):
    return bytes(rng.randrange(1 << c_exp) for _ in range(length))


def chunks(rs, encoded):
    return [encoded[i:i + rs.nsize] for i in range(0, len(encoded), rs.nsize)]


@pytest.mark.parametrize("code", CODES, ids=CODE_IDS)
def test_encode_is_reedsolo_layout_and_libfec_codewords(code, rng, libfec):
    rs = make(code)
    nsym, nsize, fcr, prim, c_exp = code
    k = nsize - nsym
    for length in (1, k - 1, k, 2 * k + 3, 3 * k):
        data = random_data(rng, c_exp, length)
        encoded = rs.encode(data)
        assert isinstance(encoded, bytearray)
        n_chunks = -(-length // k)
        assert len(encoded) == length + n_chunks * nsym
        for i, chunk in enumerate(chunks(rs, encoded)):
            message = data[i * k:(i + 1) * k]
            assert chunk[:len(message)] == message
            assert chunk == libfec.encode_chunk(c_exp, prim, fcr, nsym, message)
        assert rs.check(encoded) == [True] * n_chunks
        assert rs.decode(encoded) == (bytearray(data), encoded, [])


def damage(rng, rs, encoded, c_exp, per_chunk):
    """Errors and erasures in every chunk within the capacity (2 errors + erasures <= nsym).
    Every damaged byte differs from the original, so every one is an erratum."""
    received = bytearray(encoded)
    erasures, errata = [], []
    for start in range(0, len(encoded), rs.nsize):
        length = min(rs.nsize, len(encoded) - start)
        errors, erased = per_chunk(rng)
        where = rng.sample(range(length), errors + erased)
        for j, p in enumerate(where):
            received[start + p] ^= rng.randrange(1, 1 << c_exp)
            if j >= errors:
                erasures.append(start + p)
        errata += [start + p for p in where]
    return received, sorted(erasures), sorted(errata)


@pytest.mark.parametrize("code", CODES, ids=CODE_IDS)
def test_decode_restores_data_and_reports_the_injected_errata(code, rng, libfec):
    nsym, nsize, fcr, prim, c_exp = code
    bm, euclid = make(code), make(code, decoder="euclid")
    k = nsize - nsym

    def mix(r):
        erased = r.randrange(nsym + 1)
        return r.randrange((nsym - erased) // 2 + 1), erased

    for trial in range(20):
        data = random_data(rng, c_exp, 3 * k + rng.randrange(1, k))
        encoded = bm.encode(data)
        received, erasures, errata = damage(rng, bm, encoded, c_exp, mix)
        snapshot = bytes(received)
        for rs in (bm, euclid):
            message, message_ecc, positions = rs.decode(received, erase_pos=erasures)
            assert (message, message_ecc, positions) == (bytearray(data), encoded, errata)
        assert bytes(received) == snapshot  # the input is not written
        for start, chunk in zip(range(0, len(received), nsize), chunks(bm, received)):
            local = [p - start for p in erasures if start <= p < start + nsize]
            word, found = libfec.decode_chunk(c_exp, prim, fcr, nsym, chunk, local)
            assert word == encoded[start:start + len(chunk)]
            assert [start + p for p in found] == [p for p in errata if start <= p < start + nsize]


@pytest.mark.parametrize("decoder", ["bm", "euclid"])
def test_beyond_capacity_a_decoded_word_is_a_codeword_or_the_chunk_is_named(decoder, rng, libfec):
    rs = RSCodec(16, decoder=decoder)
    t = rs.nsym // 2
    for trial in range(60):
        data = random_data(rng, 8, 3 * (255 - 16))
        encoded = rs.encode(data)
        received = bytearray(encoded)
        bad_chunk = rng.randrange(3)
        for p in rng.sample(range(255), rng.randrange(t + 1, rs.nsym + 1)):
            received[bad_chunk * 255 + p] ^= rng.randrange(1, 256)
        try:
            _, corrected, positions = rs.decode(received)
        except ReedSolomonError as e:
            assert e.status == "ruxStatusDecodeFailure" and e.code == -6
            assert f"chunk {bad_chunk}" in str(e)
            continue
        # A miscorrection: another codeword, within t of the received word.
        assert rs.check(corrected) == [True] * 3
        assert 0 < len(positions) <= t
        word, _ = libfec.decode_chunk(8, 0x11D, 0, 16, received[bad_chunk * 255:(bad_chunk + 1) * 255], [])
        assert word == corrected[bad_chunk * 255:(bad_chunk + 1) * 255]


def test_only_erasures_refuses_errors_outside_the_erasures(rng):
    rs = RSCodec(8, nsize=40)
    data = random_data(rng, 8, 70)
    encoded = rs.encode(data)
    received = bytearray(encoded)
    for p in (3, 50, 51):
        received[p] ^= 0x5A
    assert rs.decode(received, erase_pos=[3, 50, 51], only_erasures=True) == (bytearray(data), encoded, [3, 50, 51])
    # Both chunks can be corrected as errors, but chunk 1 holds one outside the list.
    with pytest.raises(ReedSolomonError, match=r"chunk 1 .*byte 51"):
        rs.decode(received, erase_pos=[3, 50], only_erasures=True)
    assert rs.decode(received, erase_pos=[3, 50])[2] == [3, 50, 51]


def test_check_names_the_damaged_chunks(rng):
    rs = RSCodec(4, nsize=20)
    encoded = rs.encode(random_data(rng, 8, 16 * 4 + 5))
    assert rs.check(encoded) == [True] * 5
    received = bytearray(encoded)
    received[25] ^= 1
    received[-1] ^= 1
    assert rs.check(received) == [True, False, True, True, False]


@pytest.mark.parametrize("convert", [bytes, bytearray, memoryview, lambda b: np.frombuffer(b, np.uint8),
                                     lambda b: array.array("B", b)],
                         ids=["bytes", "bytearray", "memoryview", "numpy", "array"])
def test_any_buffer_is_taken_and_str_as_utf8(convert):
    rs = RSCodec(10)
    text = "Grüße, 世界 " * 40
    raw = text.encode("utf-8")
    encoded = rs.encode(raw)
    assert rs.encode(convert(raw)) == encoded
    assert rs.encode(text) == encoded
    assert rs.decode(convert(bytes(encoded)))[0] == raw
    assert rs.decode(encoded)[0].decode("utf-8") == text


def test_mmap_input():
    rs = RSCodec(10)
    with mmap.mmap(-1, 1000) as m:
        m.write(bytes(range(200)) * 5)
        assert rs.encode(m) == rs.encode(bytes(range(200)) * 5)


def test_default_prim_and_nsize_follow_reedsolo_for_other_c_exp():
    rs = RSCodec(4, c_exp=4)
    assert (rs.prim, rs.nsize, rs.field.primitive) == (0x13, 15, 2)
    assert [ruxdi.find_prime_poly(m) for m in range(2, 9)] == [0x7, 0xB, 0x13, 0x25, 0x43, 0x83, 0x11D]


@pytest.mark.parametrize("kwargs, exc, status, match", [
    (dict(nsym=10, generator=3), RuxdiError, "ruxStatusBadArgument", "generator 3 is not the primitive element"),
    (dict(nsym=10, prim=0x11B), RuxdiError, "ruxStatusBadArgument", "which is 3"),
    (dict(nsym=10, prim=0x11B, generator=3), None, None, None),
    (dict(nsym=10, prim=0x100), RuxdiError, "ruxStatusBadArgument", "prim"),
    (dict(nsym=10, c_exp=9), RuxdiError, "ruxStatusOutOfRange", "c_exp"),
    (dict(nsym=10, c_exp=1), RuxdiError, "ruxStatusOutOfRange", "c_exp"),
    (dict(nsym=2, nsize=16, c_exp=4), RuxdiError, "ruxStatusOutOfRange", "nsize 16"),
    (dict(nsym=0), RuxdiError, "ruxStatusOutOfRange", "nsym 0"),
    (dict(nsym=20, nsize=20), RuxdiError, "ruxStatusOutOfRange", "nsym 20"),
    (dict(nsym=10, fcr=-1), RuxdiError, "ruxStatusBadArgument", "fcr"),
    (dict(nsym=10, decoder="viterbi"), RuxdiError, "ruxStatusBadArgument", "viterbi"),
], ids=lambda v: str(v) if not isinstance(v, dict) else "-".join(f"{a}={b}" for a, b in v.items()))
def test_refused_parameters(kwargs, exc, status, match):
    if exc is None:
        assert RSCodec(**kwargs).check(RSCodec(**kwargs).encode(b"abc")) == [True]
        return
    with pytest.raises(exc, match=match) as e:
        RSCodec(**kwargs)
    assert e.value.status == status


def test_refused_calls_raise_with_the_status_and_write_nothing():
    rs = RSCodec(4, nsize=12)
    encoded = rs.encode(b"abcdefghij")  # chunks of 8 and 2 message bytes: 12 + 6 bytes
    small = RSCodec(4, c_exp=4)
    cases = [
        (lambda: rs.encode(12345), TypeError, None),
        (lambda: rs.decode([1, 2, 3]), TypeError, None),
        (lambda: rs.decode(encoded, erase_pos=["x"]), TypeError, None),
        (lambda: rs.decode(encoded, erase_pos=[len(encoded)]), RuxdiError, "ruxStatusBadArgument"),
        (lambda: rs.decode(encoded, erase_pos=[-1]), RuxdiError, "ruxStatusBadArgument"),
        (lambda: rs.decode(encoded[:-2]), RuxdiError, "ruxStatusBadArgument"),  # a last chunk of parity only
        (lambda: rs.decode(encoded, erase_pos=range(5)), ReedSolomonError, "ruxStatusDecodeFailure"),
        (lambda: small.encode(b"\x10"), RuxdiError, "ruxStatusOutOfRange"),
        (lambda: small.decode(b"\x01" * 14 + b"\x10"), RuxdiError, "ruxStatusOutOfRange"),
        (lambda: small.check(b"\xff" * 15), RuxdiError, "ruxStatusOutOfRange"),
    ]
    for call, exc, status in cases:
        with pytest.raises(exc) as e:
            call()
        if status:
            assert e.value.status == status and status in str(e.value)
            assert isinstance(e.value, ValueError)
    assert rs.decode(encoded)[1] == encoded
    with pytest.raises(RuxdiError, match=r"^ruxStatusOutOfRange: RSCodec.encode: message bytes 0 \.\.\. 0$"):
        small.encode(b"\x10")


def test_empty_data():
    rs = RSCodec(10)
    assert rs.encode(b"") == bytearray()
    assert rs.decode(b"") == (bytearray(), bytearray(), [])
    assert rs.check(b"") == []
