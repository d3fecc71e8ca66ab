// Euclidean division and remainder in the dividend's field. The running remainder lives in
// a window of k coefficients inside the remainder's own storage, so nothing is allocated;
// that is why the remainder's capacity must exceed the divisor's degree.
//
// A divisor stored with zero leading coefficients is taken at its degree lowered past
// them, for the capacity checks and for the division: its stored degree says nothing about
// the result, and its leading coefficient must be nonzero for the first division step.
#include <cstring>

#include "poly/poly_kernels.h"

namespace rux {

void polyLongDivide(const RuxsGFContext_8u* field, const uint8_t* a, int32_t n,
                    const uint8_t* b, int32_t k, uint8_t* w, uint8_t* quotient) noexcept {
    const uint8_t leadInverse = gfInv(field, b[k]);
    std::memmove(w, a + n - k + 1, static_cast<size_t>(k));
    // Step i drops the x^i term of the running remainder by subtracting t * x^(i-k) * b and
    // brings in the dividend's next coefficient at the bottom of the window.
    for (int32_t j = n - k; j >= 0; --j) {
        const uint8_t t = gfMul(field, w[k - 1], leadInverse);
        for (int32_t s = k - 1; s >= 1; --s)
            w[s] = static_cast<uint8_t>(w[s - 1] ^ gfMul(field, b[s], t));
        w[0] = static_cast<uint8_t>(a[j] ^ gfMul(field, b[0], t));
        if (quotient != nullptr) quotient[j] = t;
    }
}

}  // namespace rux

namespace {

// The work shared by both operations, after every check has passed. quotient is null for
// the remainder alone. k is the divisor's lowered degree.
void divide(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b, int32_t k, RuxsPolyGF_8u* quotient,
            RuxsPolyGF_8u* r) noexcept {
    const RuxsGFContext_8u* f = a->field;
    const int32_t n = a->degree;
    if (k == 0) {
        // A constant divisor: the remainder is zero; the quotient is a times the inverse,
        // or zero for the zero divisor.
        if (quotient != nullptr) {
            const uint8_t c = b->coeffs[0];
            if (c == 0) {
                rux::polySetZero(quotient);
            } else {
                const uint8_t t = rux::gfInv(f, c);
                for (int32_t j = 0; j <= n; ++j)
                    quotient->coeffs[j] = rux::gfMul(f, a->coeffs[j], t);
                quotient->degree = rux::lowerDegree(quotient->coeffs, n);
            }
        }
        rux::polySetZero(r);
        return;
    }
    if (k > n) {
        // The dividend is its own remainder, kept at its stored degree.
        if (quotient != nullptr) rux::polySetZero(quotient);
        std::memmove(r->coeffs, a->coeffs, static_cast<size_t>(n) + 1);
        r->degree = n;
        return;
    }
    rux::polyLongDivide(f, a->coeffs, n, b->coeffs, k, r->coeffs,
                        quotient != nullptr ? quotient->coeffs : nullptr);
    // The quotient keeps degree n - k; with a normalised dividend its top is nonzero anyway.
    if (quotient != nullptr) quotient->degree = n - k;
    r->degree = rux::lowerDegree(r->coeffs, k - 1);
}

}  // namespace

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFDiv_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                 RuxsPolyGF_8u* q, RuxsPolyGF_8u* r) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(a, b, q, r));
    const int32_t k = rux::lowerDegree(b->coeffs, b->degree);
    RUX_RETURN_IF(a->degree - k + 1 > q->capacity, ruxStatusCapacityTooSmall);
    RUX_RETURN_IF(k >= r->capacity, ruxStatusCapacityTooSmall);
    const RuxsGFContext_8u* f = a->field;
    RUX_RETURN_IF(!rux::polyAllElements(f, a) || !rux::polyAllElements(f, b),
                  ruxStatusOutOfRange);
    divide(a, b, k, q, r);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFMod_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                 RuxsPolyGF_8u* r) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(a, b, r));
    const int32_t k = rux::lowerDegree(b->coeffs, b->degree);
    RUX_RETURN_IF(k >= r->capacity, ruxStatusCapacityTooSmall);
    const RuxsGFContext_8u* f = a->field;
    RUX_RETURN_IF(!rux::polyAllElements(f, a) || !rux::polyAllElements(f, b),
                  ruxStatusOutOfRange);
    divide(a, b, k, nullptr, r);
    return ruxStatusOk;
}
