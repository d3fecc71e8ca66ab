/*
 * Multiplies, squares, adds and reduces polynomials stored as one 0 or 1 byte per coefficient,
 * lowest power first. The irreducibility test chains these steps: it squares into one buffer,
 * reduces into another, then runs Euclid on repeated remainders. The arithmetic routines leave the
 * destination's field unchanged; only polyCopyLowered replaces it.
 */
#include "poly/poly_binary.h"

#include <cstring>

#include "poly/poly_kernels.h"

namespace rux {

bool polyIsBinary(const RuxsPolyGF_8u* p) noexcept {
    uint8_t high = 0;
    for (int32_t i = 0; i <= p->degree; ++i) high = static_cast<uint8_t>(high | (p->coeffs[i] & 0xFEu));
    return high == 0;
}

void polyCopyLowered(const RuxsPolyGF_8u* src, RuxsPolyGF_8u* dst) noexcept {
    const int32_t d = lowerDegree(src->coeffs, src->degree);
    if (dst != src) std::memcpy(dst->coeffs, src->coeffs, static_cast<size_t>(d) + 1);
    dst->degree = d;
    dst->field = src->field;
}

void polyBinaryMul(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, RuxsPolyGF_8u* r) noexcept {
    const int32_t da = a->degree;
    const int32_t db = b->degree;
    uint8_t* rc = r->coeffs;
    // Products accumulate by XOR, so stale bytes in r would corrupt the sum.
    std::memset(rc, 0, static_cast<size_t>(da) + static_cast<size_t>(db) + 1);
    for (int32_t i = 0; i <= db; ++i) {
        if (b->coeffs[i] == 0) continue;
        for (int32_t j = 0; j <= da; ++j) rc[i + j] = static_cast<uint8_t>(rc[i + j] ^ a->coeffs[j]);
    }
    r->degree = lowerDegree(rc, da + db);
}

void polyBinarySquare(const RuxsPolyGF_8u* a, RuxsPolyGF_8u* r) noexcept {
    const int32_t da = a->degree;
    uint8_t* rc = r->coeffs;
    // Stopping before da keeps the zero fill inside 2 * da + 1 coefficients: 1,1,1 becomes
    // 1,0,1,0,1.
    for (int32_t i = 0; i < da; ++i) {
        rc[2 * i] = a->coeffs[i];
        rc[2 * i + 1] = 0;
    }
    rc[2 * da] = a->coeffs[da];
    r->degree = lowerDegree(rc, 2 * da);
}

void polyBinaryAdd(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, RuxsPolyGF_8u* r) noexcept {
    const RuxsPolyGF_8u* hi = a->degree >= b->degree ? a : b;
    const RuxsPolyGF_8u* lo = hi == a ? b : a;
    for (int32_t i = 0; i <= lo->degree; ++i)
        r->coeffs[i] = static_cast<uint8_t>(hi->coeffs[i] ^ lo->coeffs[i]);
    // When r is the shorter operand, its upper coefficients must still be copied.
    if (r != hi)
        for (int32_t i = lo->degree + 1; i <= hi->degree; ++i) r->coeffs[i] = hi->coeffs[i];
    // Equal degrees can cancel: (x^2 + x) + (x^2 + 1) gives x + 1.
    r->degree = lowerDegree(r->coeffs, hi->degree);
}

void polyBinaryMod(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, RuxsPolyGF_8u* r) noexcept {
    const int32_t n = a->degree;
    const int32_t k = b->degree;
    if (k == 0) {
        polySetZero(r);
    } else if (n < k) {
        std::memcpy(r->coeffs, a->coeffs, static_cast<size_t>(n) + 1);
        r->degree = n;
    } else {
        // r serves as the k-byte window: x^2 mod x^2 + x + 1 starts as 0,1 and ends as 1,1, or x +
        // 1.
        polyLongDivide(&BinaryField, a->coeffs, n, b->coeffs, k, r->coeffs, nullptr);
        r->degree = lowerDegree(r->coeffs, k - 1);
    }
}

}  // namespace rux
