// Arithmetic on binary polynomials (every coefficient 0 or 1) in the work polynomials of
// the irreducibility and primitivity tests. Over GF(2) a product of coefficients is their
// AND and a sum their XOR; the results equal the general polynomial operations over
// BinaryField, without the table lookups and without argument checks: the callers size
// every destination for its result.
#pragma once

#include <cstdint>

#include "poly/poly_object.h"

namespace rux {

// True when coefficients 0 ... stored degree of p are all 0 or 1.
bool polyIsBinary(const RuxsPolyGF_8u* p) noexcept;

// p := x (degree 1). p's capacity must be at least 2.
inline void polySetX(RuxsPolyGF_8u* p) noexcept {
    p->coeffs[0] = 0;
    p->coeffs[1] = 1;
    p->degree = 1;
}

// p := 1.
inline void polySetOne(RuxsPolyGF_8u* p) noexcept {
    p->coeffs[0] = 1;
    p->degree = 0;
}

// True when p is the constant 1: degree 0 and coefficient 1.
inline bool polyIsOne(const RuxsPolyGF_8u* p) noexcept {
    return p->degree == 0 && p->coeffs[0] == 1;
}

// dst := src with its degree lowered past zero leading coefficients; dst takes src's
// field. dst's capacity must hold the lowered degree; dst may be src.
void polyCopyLowered(const RuxsPolyGF_8u* src, RuxsPolyGF_8u* dst) noexcept;

// r := a * b, lowered. r must differ from a and b and hold deg a + deg b + 1 coefficients.
void polyBinaryMul(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, RuxsPolyGF_8u* r) noexcept;

// r := a * a, lowered. In characteristic 2 the cross terms cancel, so the square spreads
// the coefficients to the even powers: the same result as the product, in linear time.
void polyBinarySquare(const RuxsPolyGF_8u* a, RuxsPolyGF_8u* r) noexcept;

// r := a + b, lowered. r may be a or b and must hold max(deg a, deg b) + 1 coefficients.
void polyBinaryAdd(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, RuxsPolyGF_8u* r) noexcept;

// r := a mod b for a divisor b of stored degree k whose coefficient k is 1 when k >= 1:
// the zero polynomial for k = 0; a itself, at its stored degree, when deg a < k; else the
// long-division remainder, lowered. r must differ from a and b and hold k coefficients
// (deg a + 1 when that is less).
void polyBinaryMod(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, RuxsPolyGF_8u* r) noexcept;

}  // namespace rux
