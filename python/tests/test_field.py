"""Field against bit-serial arithmetic written here, and its refusals."""
import pytest

from ruxdi import Field, RuxdiError, find_prime_poly, status_name

FIELDS = [(2, 0x7), (3, 0xB), (4, 0x13), (5, 0x25), (8, 0x11D), (8, 0x11B)]


def ref_mul(a, b, c_exp, prim):
    """Shift-and-add product modulo prim."""
    r = 0
    while b:
        if b & 1:
            r ^= a
        b >>= 1
        a <<= 1
        if a >> c_exp:
            a ^= prim
    return r


def ref_pow(a, e, c_exp, prim):
    r = 1 if a else 0
    for _ in range(e):
        r = ref_mul(r, a, c_exp, prim)
    return r


@pytest.mark.parametrize("c_exp, prim", FIELDS, ids=[f"GF(2^{m})-{p:#x}" for m, p in FIELDS])
def test_elements_match_bit_serial_arithmetic(c_exp, prim):
    f = Field(c_exp, prim)
    q = 1 << c_exp
    assert (f.c_exp, f.prim, f.size) == (c_exp, prim, q)
    values = range(q) if c_exp <= 5 else range(0, q, 7)
    for a in values:
        for b in range(q):
            assert f.mul(a, b) == ref_mul(a, b, c_exp, prim)
            assert f.add(a, b) == f.sub(a, b) == a ^ b
            if b:
                assert f.mul(f.div(a, b), b) == a
        if a:
            assert f.mul(a, f.inv(a)) == 1
            assert f.exp(f.log(a)) == a
            assert f.pow(a, 5) == ref_pow(a, 5, c_exp, prim)
            assert f.pow(a, -1) == f.inv(a)
            assert f.pow(a, q - 1) == 1
    # The primitive element generates every nonzero element.
    alpha = f.primitive
    assert len({ref_pow(alpha, e, c_exp, prim) for e in range(q - 1)}) == q - 1
    assert alpha == (2 if prim != 0x11B else 3)


def test_find_prime_poly_gives_primitive_polynomials():
    for c_exp in range(2, 9):
        prim = find_prime_poly(c_exp)
        order = (1 << c_exp) - 1
        powers = {ref_pow(2, e, c_exp, prim) for e in range(order)}
        assert prim >> c_exp == 1 and len(powers) == order


@pytest.mark.parametrize("call, exc, status", [
    (lambda: Field(8, 0x11D).div(1, 0), RuxdiError, "ruxStatusDivideByZero"),
    (lambda: Field(8, 0x11D).inv(0), RuxdiError, "ruxStatusDivideByZero"),
    (lambda: Field(8, 0x11D).log(0), RuxdiError, "ruxStatusBadArgument"),
    (lambda: Field(4, 0x13).mul(16, 1), RuxdiError, "ruxStatusOutOfRange"),
    (lambda: Field(8, 0x11D).mul(256, 1), RuxdiError, "ruxStatusOutOfRange"),
    (lambda: Field(8, 0x11D).add(-1, 1), RuxdiError, "ruxStatusOutOfRange"),
    (lambda: Field(8, 0x11D).mul("a", 1), TypeError, None),
    (lambda: Field(8, 0x101), RuxdiError, "ruxStatusBadArgument"),  # x^8 + 1, reducible
    (lambda: Field(8, 0x1D), RuxdiError, "ruxStatusBadArgument"),  # not of degree 8
    (lambda: Field(9, 0x211), RuxdiError, "ruxStatusOutOfRange"),
    (lambda: Field(0, 0x1), RuxdiError, "ruxStatusOutOfRange"),
], ids=["div0", "inv0", "log0", "mul16-gf16", "mul256", "negative", "str", "reducible", "degree", "c_exp9", "c_exp0"])
def test_refusals_carry_the_status(call, exc, status):
    with pytest.raises(exc) as e:
        call()
    if status:
        assert e.value.status == status
        assert status_name(e.value.code) == status


def test_status_names():
    assert status_name(-6) == "ruxStatusDecodeFailure"
    assert status_name(0) == "ruxStatusOk"


def ref_poly_mul(p, q, c_exp, prim):
    r = [0] * (len(p) + len(q) - 1)
    for i, a in enumerate(p):
        for j, b in enumerate(q):
            r[i + j] ^= ref_mul(a, b, c_exp, prim)
    return r


def trim(p):
    while len(p) > 1 and p[0] == 0:
        p = p[1:]
    return p


@pytest.mark.parametrize("c_exp, prim", [(4, 0x13), (8, 0x11D), (8, 0x11B)], ids=["gf16", "gf256", "gf256-0x11b"])
def test_polynomials_match_schoolbook_arithmetic(c_exp, prim, rng):
    f = Field(c_exp, prim)
    q = 1 << c_exp
    for _ in range(40):
        a = [rng.randrange(q) for _ in range(rng.randrange(1, 12))]
        b = [rng.randrange(1, q)] + [rng.randrange(q) for _ in range(rng.randrange(0, 6))]
        assert f.poly_mul(a, b) == trim(ref_poly_mul(a, b, c_exp, prim))
        quotient, remainder = f.poly_divmod(a, b)
        assert len(trim(remainder)) < len(b) or remainder == [0]
        product = ref_poly_mul(quotient, b, c_exp, prim)
        padded = [0] * (len(product) - len(remainder)) + remainder
        assert trim([x ^ y for x, y in zip(product, padded)]) == trim(a)
        x = rng.randrange(q)
        horner = 0
        for c in a:
            horner = ref_mul(horner, x, c_exp, prim) ^ c
        assert f.poly_eval(a, x) == horner
    roots = rng.sample(range(1, q), 5)
    p = [1]
    for r in roots:
        p = ref_poly_mul(p, [1, r], c_exp, prim)
    assert f.poly_roots(p) == sorted(roots)


@pytest.mark.parametrize("nsym, fcr", [(4, 0), (10, 1), (16, 120)])
def test_rscodec_parity_is_the_remainder_by_the_generator_polynomial(nsym, fcr, rng):
    from ruxdi import RSCodec
    f = Field(8, 0x11D)
    generator = [1]
    for i in range(nsym):
        generator = f.poly_mul(generator, [1, f.exp(fcr + i)])
    message = [rng.randrange(256) for _ in range(50)]
    _, remainder = f.poly_divmod(message + [0] * nsym, generator)
    parity = [0] * (nsym - len(remainder)) + remainder if remainder != [0] else [0] * nsym
    assert RSCodec(nsym, fcr=fcr).encode(bytes(message)) == bytes(message + parity)


def test_polynomial_refusals():
    f = Field(4, 0x13)
    for call, status in [(lambda: f.poly_divmod([1, 2], [0, 0]), "ruxStatusDivideByZero"),
                         (lambda: f.poly_mul([16], [1]), "ruxStatusOutOfRange"),
                         (lambda: f.poly_eval([1], 16), "ruxStatusOutOfRange"),
                         (lambda: f.poly_roots([0]), "ruxStatusBadArgument")]:
        with pytest.raises(RuxdiError) as e:
            call()
        assert e.value.status == status
