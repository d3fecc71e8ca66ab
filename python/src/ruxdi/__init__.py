"""GF(2^m) arithmetic and Reed-Solomon codes, from the ruxdi C library.

- :class:`RSCodec` codes byte strings of any length with the parameters of reedsolo's
  ``RSCodec`` (nsym, nsize, fcr, prim, generator, c_exp).
- :class:`ShardCodec` codes stripes of equal-length shards (column j of the shards is one
  codeword) in place on any buffers, releasing the GIL.
- :class:`Field` is GF(2^c_exp) from a polynomial, with element operations.

Refused calls raise :class:`RuxdiError` (a ``ValueError``) carrying the library status's
name; undecodable data raises its subclass :class:`ReedSolomonError`.
"""
from typing import List, NamedTuple, Optional, Sequence

from .errors import ReedSolomonError, RuxdiError
from ._ruxdi import Field, _RSCodec, _ShardCodec, library_version, status_name

__version__ = "1.0.1"

__all__ = ["Field", "RSCodec", "ShardCodec", "ShardCheck", "RuxdiError", "ReedSolomonError",
           "find_prime_poly", "library_version", "status_name"]


def find_prime_poly(c_exp: int, generator: int = 2) -> int:
    """The smallest polynomial of degree c_exp (as bits) whose field has ``generator`` as its
    primitive element: for generator 2 the first primitive polynomial, which is what reedsolo
    picks when c_exp is not 8 and prim is left at its default."""
    if not 1 <= c_exp <= 8:
        raise RuxdiError(f"c_exp {c_exp} is outside 1 ... 8", "ruxStatusOutOfRange", -7)
    for prim in range((1 << c_exp) | 1, 1 << (c_exp + 1), 2):
        try:
            if Field(c_exp, prim).primitive == generator:
                return prim
        except RuxdiError:
            continue  # reducible
    raise RuxdiError(f"no polynomial of degree {c_exp} has {generator} as its primitive element")


def _code_field(c_exp: int, prim: int, fcr: int, generator: int):
    """The field and the library's root element r = generator^fcr for reedsolo's parameters
    (prim left at 0x11d with c_exp other than 8 takes find_prime_poly, as in reedsolo)."""
    if not isinstance(c_exp, int) or not 2 <= c_exp <= 8:
        raise RuxdiError(f"c_exp {c_exp!r} is outside 2 ... 8", "ruxStatusOutOfRange", -7)
    if c_exp != 8 and prim == 0x11d:
        prim = find_prime_poly(c_exp, generator)
    if fcr < 0:
        raise RuxdiError(f"fcr {fcr} is negative")
    field = Field(c_exp, prim)
    if generator != field.primitive:
        raise RuxdiError(
            f"generator {generator} is not the primitive element of GF(2^{c_exp}) from prim "
            f"{prim:#x}, which is {field.primitive}: the code's roots are generator^(fcr + i) "
            "and the library builds them from the field's primitive element")
    return field, field.pow(generator, fcr)


class RSCodec(_RSCodec):
    """Reed-Solomon codec for byte strings, with reedsolo's parameters.

    ``nsym`` parity bytes per chunk of ``nsize`` bytes over GF(2^c_exp) built from ``prim``;
    the code's roots are generator^(fcr + i), i = 0 ... nsym - 1, and ``generator`` must be
    the field's primitive element. As in reedsolo, ``c_exp`` other than 8 with ``prim`` and
    ``nsize`` left at their defaults takes :func:`find_prime_poly` and 2^c_exp - 1.
    ``decoder`` is ``"bm"`` (Berlekamp-Massey) or ``"euclid"``.

    Data is cut into chunks of nsize - nsym message bytes (the last one shorter), each stored
    as its message bytes followed by its nsym parity bytes. A str is coded as its UTF-8
    bytes (reedsolo takes latin-1).
    """

    def __init__(self, nsym: int, nsize: int = 255, fcr: int = 0, prim: int = 0x11d,
                 generator: int = 2, c_exp: int = 8, *, decoder: str = "bm") -> None:
        if c_exp != 8 and nsize == 255:
            nsize = (1 << c_exp) - 1
        field, root = _code_field(c_exp, prim, fcr, generator)
        if not 2 <= nsize <= field.size - 1:
            raise RuxdiError(f"nsize {nsize} is outside 2 ... {field.size - 1} for c_exp {c_exp}",
                             "ruxStatusOutOfRange", -7)
        if not 1 <= nsym < nsize:
            raise RuxdiError(f"nsym {nsym} is outside 1 ... {nsize - 1} for nsize {nsize}",
                             "ruxStatusOutOfRange", -7)
        super().__init__(field, nsize, nsize - nsym, root, decoder)
        self.nsym, self.nsize, self.fcr = nsym, nsize, fcr
        self.prim, self.generator, self.c_exp = field.prim, generator, c_exp

    def __repr__(self) -> str:
        return (f"RSCodec(nsym={self.nsym}, nsize={self.nsize}, fcr={self.fcr}, prim={self.prim:#x}, "
                f"generator={self.generator}, c_exp={self.c_exp}, decoder={self.decoder!r})")


class ShardCheck(NamedTuple):
    """What :meth:`ShardCodec.check` and :meth:`ShardCodec.rebuild` found: the number of
    columns that are not codewords, the first of them (None when all are), and for check a
    bit map (bit j % 8 of byte j // 8 set for a bad column j; None from rebuild)."""

    bad_count: int
    first_bad: Optional[int]
    bad_map: Optional[bytes]

    @property
    def ok(self) -> bool:
        """Every column is a codeword."""
        return self.bad_count == 0

    @property
    def bad_columns(self) -> List[int]:
        """The bad columns, ascending (from the bit map)."""
        if self.bad_map is None:
            raise ValueError("rebuild reports no bit map; call check for the columns")
        return [8 * i + b for i, byte in enumerate(self.bad_map) if byte for b in range(8) if byte >> b & 1]


class ShardCodec(_ShardCodec):
    """Reed-Solomon coding of stripes: n shards of one length, shards 0 ... k-1 the data,
    k ... n-1 the parity; byte j of every shard forms codeword j. Works in place on any
    buffers (bytes for what is only read; bytearray, numpy arrays, mmap for what is
    written) without copying, and releases the GIL while the library works, so threads
    sharing one codec run in parallel."""

    def __init__(self, n: int, k: int, prim: int = 0x11d, c_exp: int = 8, fcr: int = 0,
                 generator: int = 2) -> None:
        field, root = _code_field(c_exp, prim, fcr, generator)
        super().__init__(field, n, k, root)
        self.n, self.k, self.nsym = n, k, n - k
        self.prim, self.c_exp, self.fcr, self.generator = field.prim, c_exp, fcr, generator

    def check(self, shards: Sequence, want_map: bool = True) -> ShardCheck:
        """The columns of the stripe that are not codewords (without the bit map, only their
        number and the first, when want_map is False)."""
        return ShardCheck(*self._check(shards, want_map))

    def rebuild(self, shards: Sequence, erased: Sequence[int]) -> ShardCheck:
        """Rebuilds the erased shards (indices, at most n - k) in place; only they are written.
        Reports the columns that still are not codewords (errors among the survivors)."""
        return ShardCheck(*self._rebuild(shards, erased))

    def __repr__(self) -> str:
        return (f"ShardCodec(n={self.n}, k={self.k}, prim={self.prim:#x}, c_exp={self.c_exp}, "
                f"fcr={self.fcr}, generator={self.generator})")
