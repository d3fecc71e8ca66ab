// Ring operations without division: sum, product, shifts by powers of x, the formal
// derivative and evaluation. Capacity checks use the operands' stored degrees; every
// result is normalised. The destination's field is never changed.
#include <algorithm>
#include <cstring>

#include "poly/poly_kernels.h"

namespace {

RuxStatus polyAdd(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                  RuxsPolyGF_8u* r) noexcept {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(a, b, r));
    // L is the operand of greater stored degree, a when they are equal.
    const RuxsPolyGF_8u* big = (b->degree > a->degree) ? b : a;
    const RuxsPolyGF_8u* small = (big == a) ? b : a;
    RUX_RETURN_IF(big->degree >= r->capacity, ruxStatusCapacityTooSmall);

    const int32_t dl = big->degree;
    const int32_t ds = small->degree;
    // Increasing i reads index i of both operands before r[i] is written, so r may be
    // either operand or both.
    for (int32_t i = 0; i <= ds; ++i)
        r->coeffs[i] = static_cast<uint8_t>(big->coeffs[i] ^ small->coeffs[i]);
    if (r->coeffs != big->coeffs && dl > ds)
        std::memmove(r->coeffs + ds + 1, big->coeffs + ds + 1, static_cast<size_t>(dl - ds));
    r->degree = rux::lowerDegree(r->coeffs, dl);
    return ruxStatusOk;
}

}  // namespace

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFAdd_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                 RuxsPolyGF_8u* r) {
    return polyAdd(a, b, r);
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFSub_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                 RuxsPolyGF_8u* r) {
    return polyAdd(a, b, r);
}

// Product in a's field; b's coefficients are looked up in a's tables too, so both are
// checked against a's field. Each result coefficient is gathered from the pairs that
// contribute to it, from the highest power down: r[s] depends only on coefficients of
// index <= s, so the result is right even when r is a or b.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFMul_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                 RuxsPolyGF_8u* r) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(a, b, r));
    const int32_t da = a->degree;
    const int32_t db = b->degree;
    RUX_RETURN_IF(int64_t{da} + db >= r->capacity, ruxStatusCapacityTooSmall);
    const RuxsGFContext_8u* f = a->field;
    RUX_RETURN_IF(!rux::polyAllElements(f, a) || !rux::polyAllElements(f, b),
                  ruxStatusOutOfRange);

    const uint8_t* ac = a->coeffs;
    const uint8_t* bc = b->coeffs;
    for (int32_t s = da + db; s >= 0; --s) {
        const int32_t lo = std::max(0, s - db);
        const int32_t hi = std::min(s, da);
        uint8_t sum = 0;
        for (int32_t j = lo; j <= hi; ++j)
            sum = static_cast<uint8_t>(sum ^ rux::gfMul(f, ac[j], bc[s - j]));
        r->coeffs[s] = sum;
    }
    r->degree = rux::lowerDegree(r->coeffs, da + db);
    return ruxStatusOk;
}

// dst = src * x^n. The checks are done in 64 bits so that no count can wrap past the
// capacity test.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFShlC_8u(const RuxsPolyGF_8u* src, int32_t n,
                                                  RuxsPolyGF_8u* dst) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(src, dst));
    RUX_RETURN_IF(n < 0, ruxStatusNegativeShift);
    const int32_t ds = src->degree;
    RUX_RETURN_IF(int64_t{ds} + n >= dst->capacity, ruxStatusCapacityTooSmall);
    // memmove moves the coefficients up as the highest-first loop would, dst = src included.
    std::memmove(dst->coeffs + n, src->coeffs, static_cast<size_t>(ds) + 1);
    std::memset(dst->coeffs, 0, static_cast<size_t>(n));
    dst->degree = rux::lowerDegree(dst->coeffs, ds + n);
    return ruxStatusOk;
}

// dst = src / x^n, the n lowest coefficients dropped; a count above the degree leaves zero.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFShrC_8u(const RuxsPolyGF_8u* src, int32_t n,
                                                  RuxsPolyGF_8u* dst) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(src, dst));
    RUX_RETURN_IF(n < 0, ruxStatusNegativeShift);
    const int32_t ds = src->degree;
    RUX_RETURN_IF(ds - n >= dst->capacity, ruxStatusCapacityTooSmall);
    if (n > ds) {
        rux::polySetZero(dst);
        return ruxStatusOk;
    }
    std::memmove(dst->coeffs, src->coeffs + n, static_cast<size_t>(ds - n) + 1);
    dst->degree = rux::lowerDegree(dst->coeffs, ds - n);
    return ruxStatusOk;
}

// In characteristic 2 the derivative of x^(i+1) is x^i for even i and 0 for odd i. Index
// i is written after src[i + 1] is read, so dst may be src.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFDerive_8u(const RuxsPolyGF_8u* src, RuxsPolyGF_8u* dst) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(src, dst));
    const int32_t ds = src->degree;
    RUX_RETURN_IF(ds > dst->capacity, ruxStatusCapacityTooSmall);
    if (ds == 0) {
        rux::polySetZero(dst);
        return ruxStatusOk;
    }
    for (int32_t i = 0; i < ds; ++i)
        dst->coeffs[i] = (i % 2 == 0) ? src->coeffs[i + 1] : uint8_t{0};
    dst->degree = rux::lowerDegree(dst->coeffs, ds - 1);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFValue_8u(const RuxsPolyGF_8u* p, uint8_t x,
                                                   uint8_t* result) {
    RUX_RETURN_IF(p == nullptr || result == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(p, rux::kTagPoly);
    const RuxsGFContext_8u* f = p->field;
    RUX_RETURN_IF(x >= f->q, ruxStatusOutOfRange);
    RUX_RETURN_IF(!rux::polyAllElements(f, p), ruxStatusOutOfRange);
    *result = rux::polyHorner(f, p->coeffs, p->degree, x);
    return ruxStatusOk;
}
