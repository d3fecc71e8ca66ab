// Primitivity of a binary polynomial f of degree d over GF(2): f is primitive when x has
// order exactly 2^d - 1 modulo f, that is x^(2^d - 1) = 1 and x^((2^d - 1)/p) != 1 for
// every prime p of 2^d - 1 (the primes come from the prime-factor table).
#include "gf/prime_factor_table.h"
#include "poly/poly_binary.h"
#include "poly/poly_work_block.h"

namespace {

// Degrees with a row in the prime-factor table; beyond them the order test has no
// divisors and an exponent of 32 bits cannot name 2^d - 1.
constexpr int32_t kMaxPrimitiveDegree = rux::kPrimeFactorRows;

// A := x^v mod f, by left-to-right square-and-multiply over the bits of v below its
// leading 1, with B holding x and P as scratch. The starting value x is not reduced, so
// v = 1 gives x itself; the loop stops when the remaining bits are all 0, so trailing zero
// bits of an even v are not worked: every exponent used here is odd.
void powerOfX(uint32_t v, const RuxsPolyGF_8u* f, RuxsPolyGF_8u* A, const RuxsPolyGF_8u* B,
              RuxsPolyGF_8u* P) noexcept {
    if (v == 0) {
        rux::polySetOne(A);
        return;
    }
    uint32_t r = v;
    while ((r & 0x80000000u) == 0) r <<= 1;
    r <<= 1;
    rux::polyCopyLowered(B, A);
    while (r != 0) {
        rux::polyBinarySquare(A, P);
        rux::polyBinaryMod(P, f, A);
        if ((r & 0x80000000u) != 0) {
            rux::polyBinaryMul(A, B, P);
            rux::polyBinaryMod(P, f, A);
        }
        r <<= 1;
    }
}

// The order test for f of stored degree d, 1 <= d <= 32, coefficient d equal to 1, in the
// work polynomials A (maximal degree d), B (d) and P (2d).
bool xHasFullOrder(const RuxsPolyGF_8u* f, RuxsPolyGF_8u* A, RuxsPolyGF_8u* B,
                   RuxsPolyGF_8u* P) noexcept {
    const int32_t d = f->degree;
    const uint32_t e = d >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << d) - 1;
    rux::polySetX(B);
    powerOfX(e, f, A, B, P);
    if (!rux::polyIsOne(A)) return false;
    const uint32_t* row = rux::primeFactorList(d);
    const int32_t count = rux::primeFactorCount(d);
    for (int32_t k = 1; k < count; ++k) {
        const uint32_t v = e / row[k];
        // x^v with 1 <= v < d is a nonzero polynomial of degree v below d: never 1.
        if (v < static_cast<uint32_t>(d)) continue;
        rux::polySetX(B);
        powerOfX(v, f, A, B, P);
        if (rux::polyIsOne(A)) return false;
    }
    return true;
}

}  // namespace

// Checks: pointers, tag, coefficients outside {0, 1}, then a degree above 32. Constants
// and polynomials whose stored leading coefficient is 0 are not primitive; they are
// answered without work memory. With knownIrreducible other than 1 the irreducibility
// test runs first, and its failure status is passed on unchanged.
//
// The flag is 1 from the moment irreducibility is settled: when this function's own
// requests are then refused it still holds 1 beside ruxStatusNoMemory, as documented.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFPrimitive_8u(const RuxsPolyGF_8u* poly,
                                                       int32_t knownIrreducible,
                                                       int32_t* isPrimitive) {
    RUX_RETURN_IF(poly == nullptr || isPrimitive == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(poly, rux::kTagPoly);
    RUX_RETURN_IF(!rux::polyIsBinary(poly), ruxStatusOutOfRange);
    const int32_t d = poly->degree;
    RUX_RETURN_IF(d > kMaxPrimitiveDegree, ruxStatusOutOfRange);
    if (d < 1) {
        *isPrimitive = 0;
        return ruxStatusOk;
    }
    if (knownIrreducible == 1) {
        *isPrimitive = 1;
    } else {
        int32_t irreducible = 0;
        RUX_FORWARD_IF_ERROR(ruxsPolyGFIrreducible_8u(poly, &irreducible));
        *isPrimitive = irreducible;
        if (irreducible != 1) return ruxStatusOk;
    }
    if (poly->coeffs[d] == 0) {
        *isPrimitive = 0;
        return ruxStatusOk;
    }
    const rux::WorkPolys<3> work({d, d, 2 * int64_t{d}});
    RUX_RETURN_IF(!work.complete(), ruxStatusNoMemory);
    *isPrimitive = xHasFullOrder(poly, work[0], work[1], work[2]) ? 1 : 0;
    return ruxStatusOk;
}
