// Internal building blocks shared by the polynomial operations: the block checks, the zero
// result, the element check of an operand, Horner evaluation and the long-division kernel.
#pragma once

#include <cstdint>

#include "poly/poly_object.h"

namespace rux {

// The first two checks of every operation on polynomials: each pointer against null, then
// each block's tag.
template <typename... Polys>
inline RuxStatus polyCheckBlocks(const Polys*... p) noexcept {
    const bool anyNull = (... || (p == nullptr));
    if (anyNull) return ruxStatusNullPointer;
    const bool anyWrongTag = (... || !hasTag(p, kTagPoly));
    if (anyWrongTag) return ruxStatusContextMismatch;
    return ruxStatusOk;
}

// Makes p the zero polynomial: degree 0, coefficient 0.
inline void polySetZero(RuxsPolyGF_8u* p) noexcept {
    p->coeffs[0] = 0;
    p->degree = 0;
}

// True when coefficients 0 ... stored degree of p are all elements of field, whose tables
// the caller is about to index with them. Free for fields of 256 elements.
inline bool polyAllElements(const RuxsGFContext_8u* field, const RuxsPolyGF_8u* p) noexcept {
    return gfAllElements(field, p->coeffs, p->degree + 1);
}

// c[d] x^d + ... + c[0] at x by Horner's rule; every c[i] and x must be elements of field.
inline uint8_t polyHorner(const RuxsGFContext_8u* field, const uint8_t* c, int32_t d,
                          uint8_t x) noexcept {
    uint8_t v = c[d];
    for (int32_t i = d - 1; i >= 0; --i) v = static_cast<uint8_t>(gfMul(field, v, x) ^ c[i]);
    return v;
}

// Schoolbook long division of a[0 ... n] by b[0 ... k], 1 <= k <= n, b[k] != 0, in field.
// The running remainder lives in the window w[0 ... k-1], which ends holding the
// remainder's coefficients of x^0 ... x^(k-1); when quotient is not null, quotient[j]
// receives the coefficient of x^j, j = 0 ... n - k. The leading coefficient's inverse is
// taken once, before any write, so the tables are indexed only with elements even when a
// caller passes overlapping polynomials against the contract.
void polyLongDivide(const RuxsGFContext_8u* field, const uint8_t* a, int32_t n,
                    const uint8_t* b, int32_t k, uint8_t* w, uint8_t* quotient) noexcept;

}  // namespace rux
