"""Shared fixtures: seeded randomness and libfec (Debian's libfec0) as an independent codec."""
import ctypes
import ctypes.util
import random

import pytest


class Libfec:
    """Phil Karn's libfec through ctypes: RS codes over GF(2^m) with roots alpha^(fcr + i),
    shortened by padding, as reedsolo and ruxdi lay out a chunk (message, then parity)."""

    def __init__(self):
        name = ctypes.util.find_library("fec") or "libfec.so.0"
        lib = ctypes.CDLL(name)
        lib.init_rs_char.restype = ctypes.c_void_p
        lib.init_rs_char.argtypes = [ctypes.c_int] * 6
        lib.encode_rs_char.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.decode_rs_char.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int), ctypes.c_int]
        lib.decode_rs_char.restype = ctypes.c_int
        self.lib = lib
        self.codes = {}

    def _code(self, c_exp, prim, fcr, nsym, length):
        key = (c_exp, prim, fcr, nsym, length)
        if key not in self.codes:
            rs = self.lib.init_rs_char(c_exp, prim, fcr, 1, nsym, (1 << c_exp) - 1 - length)
            assert rs, f"libfec refused {key}"
            self.codes[key] = rs
        return self.codes[key]

    def encode_chunk(self, c_exp, prim, fcr, nsym, message):
        rs = self._code(c_exp, prim, fcr, nsym, len(message) + nsym)
        parity = ctypes.create_string_buffer(nsym)
        self.lib.encode_rs_char(rs, bytes(message), parity)
        return bytes(message) + parity.raw

    def decode_chunk(self, c_exp, prim, fcr, nsym, word, erasures):
        """(corrected word, sorted errata positions) or None when libfec gives up."""
        rs = self._code(c_exp, prim, fcr, nsym, len(word))
        buf = ctypes.create_string_buffer(bytes(word), len(word))
        pos = (ctypes.c_int * nsym)(*erasures)
        count = self.lib.decode_rs_char(rs, buf, pos, len(erasures))
        if count < 0:
            return None
        return buf.raw, sorted(pos[:count])


@pytest.fixture(scope="session")
def libfec():
    return Libfec()


@pytest.fixture
def rng(request):
    # One seed per test, from its name, so that a failure repeats.
    return random.Random(request.node.nodeid)
