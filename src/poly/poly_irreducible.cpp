// Irreducibility of a binary polynomial f of degree d over GF(q), q = 2^m of f's field, by
// Ben-Or's test: f is irreducible exactly when gcd(f, x^(q^i) + x) = 1 for i = 1 ... d/2.
// (M. Ben-Or, "Probabilistic algorithms in finite fields", FOCS 1981.) The power
// x^(q^i) mod f comes from the one before it by m squarings, so the whole test costs d/2
// gcds and m*d/2 squarings of polynomials of degree below d.
#include "poly/poly_binary.h"
#include "poly/poly_work_block.h"

namespace {

using rux::polyBinaryAdd;
using rux::polyBinaryMod;
using rux::polyBinarySquare;
using rux::polyCopyLowered;
using rux::polyIsOne;
using rux::polyIsZero;
using rux::polySetX;

// Ben-Or's steps for f of stored degree d >= 1 in the work polynomials M (maximal degree
// d), G (d), P (2d - 2) and H (d - 1). The stored degree sets the number of steps; the
// modulus is f lowered past zero leading coefficients, so every divisor below is
// normalised and its leading coefficient is 1.
bool benOrIrreducible(const RuxsPolyGF_8u* f, RuxsPolyGF_8u* M, RuxsPolyGF_8u* G,
                      RuxsPolyGF_8u* P, RuxsPolyGF_8u* H) noexcept {
    const int32_t steps = f->degree / 2;
    const int32_t m = f->field->m;
    polySetX(H);
    for (int32_t i = 1; i <= steps; ++i) {
        polyCopyLowered(f, M);
        for (int32_t s = 0; s < m; ++s) {
            polyBinarySquare(H, P);
            polyBinaryMod(P, M, H);
        }
        polySetX(G);
        polyBinaryAdd(H, G, P);

        // Euclid on the three buffers: the gcd is left in one of them, not made monic.
        RuxsPolyGF_8u* dividend = P;
        RuxsPolyGF_8u* divisor = M;
        RuxsPolyGF_8u* spare = G;
        const RuxsPolyGF_8u* gcd = dividend;
        if (!polyIsZero(divisor)) {
            for (;;) {
                polyBinaryMod(dividend, divisor, spare);
                if (polyIsZero(spare)) {
                    gcd = divisor;
                    break;
                }
                RuxsPolyGF_8u* oldDividend = dividend;
                dividend = divisor;
                divisor = spare;
                spare = oldDividend;
            }
        }
        polyCopyLowered(gcd, G);
        if (!polyIsOne(G)) return false;
    }
    return true;
}

}  // namespace

// Checks: pointers, tag, then coefficients outside {0, 1} (the work runs in GF(2) and
// must not index BinaryField's two-entry tables with anything else). A constant is
// neither irreducible nor a valid source of work sizes, so it is answered without memory.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFIrreducible_8u(const RuxsPolyGF_8u* poly,
                                                         int32_t* isIrreducible) {
    RUX_RETURN_IF(poly == nullptr || isIrreducible == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(poly, rux::kTagPoly);
    RUX_RETURN_IF(!rux::polyIsBinary(poly), ruxStatusOutOfRange);
    const int64_t d = poly->degree;
    if (d < 1) {
        *isIrreducible = 0;
        return ruxStatusOk;
    }
    // Sizes in 64 bits: 2d - 2 may not fit a signed 32-bit degree, and such a block is
    // refused like any request the core library cannot serve.
    const rux::WorkPolys<4> work({d, d, 2 * d - 2, d - 1});
    RUX_RETURN_IF(!work.complete(), ruxStatusNoMemory);
    const bool irreducible =
        d == 1 || benOrIrreducible(poly, work[0], work[1], work[2], work[3]);
    *isIrreducible = irreducible ? 1 : 0;
    return ruxStatusOk;
}
