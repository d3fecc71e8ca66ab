// Greatest common divisor by Euclid's algorithm. Both operands are copied, lowered, into
// two working polynomials of 256 coefficients on the stack; the destination's storage is
// the third remainder buffer. The result is the last nonzero remainder as it comes out,
// not scaled to be monic.
#include <cstring>

#include "poly/poly_kernels.h"

namespace {

constexpr int32_t kWorkCapacity = rux::kLocalPolyCapacity;

// w <- src[0 ... d] with degree d and src's field.
void loadLowered(rux::LocalPoly& w, const RuxsPolyGF_8u* src, int32_t d) noexcept {
    rux::polyLayLocal(w, src->field);
    std::memcpy(w.storage, src->coeffs, static_cast<size_t>(d) + 1);
    w.header.degree = d;
}

// s <- a mod b in a's field, b nonzero with b's coefficient at its degree nonzero.
void remainderInto(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                   RuxsPolyGF_8u* s) noexcept {
    const int32_t g = a->degree;
    const int32_t k = b->degree;
    if (k == 0) {
        rux::polySetZero(s);
    } else if (g < k) {
        std::memcpy(s->coeffs, a->coeffs, static_cast<size_t>(g) + 1);
        s->degree = g;
    } else {
        rux::polyLongDivide(a->field, a->coeffs, g, b->coeffs, k, s->coeffs, nullptr);
        s->degree = rux::lowerDegree(s->coeffs, k - 1);
    }
}

}  // namespace

// Beyond the null, tag and capacity checks, the operation refuses what its fixed working
// storage and its tables cannot serve: an operand above degree 255 (lowered); a zero
// operand beside one that does not fit dst, which would become the result; a coefficient
// outside its polynomial's field; and fields of different sizes, since each remainder is
// computed in the field of whichever polynomial holds the dividend and lands in another
// one's storage.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsPolyGFGCD_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                 RuxsPolyGF_8u* dst) {
    RUX_FORWARD_IF_ERROR(rux::polyCheckBlocks(a, b, dst));
    RUX_RETURN_IF((a->degree < b->degree ? a->degree : b->degree) >= dst->capacity,
                  ruxStatusCapacityTooSmall);
    const int32_t da = rux::lowerDegree(a->coeffs, a->degree);
    const int32_t db = rux::lowerDegree(b->coeffs, b->degree);
    RUX_RETURN_IF(da >= kWorkCapacity || db >= kWorkCapacity, ruxStatusOutOfRange);
    const bool aZero = da == 0 && a->coeffs[0] == 0;
    const bool bZero = db == 0 && b->coeffs[0] == 0;
    RUX_RETURN_IF((aZero && !bZero && db >= dst->capacity) ||
                      (bZero && !aZero && da >= dst->capacity),
                  ruxStatusCapacityTooSmall);
    RUX_RETURN_IF(!rux::polyAllElements(a->field, a) || !rux::polyAllElements(b->field, b),
                  ruxStatusOutOfRange);
    RUX_RETURN_IF(a->field->m != b->field->m || a->field->m != dst->field->m,
                  ruxStatusBadArgument);

    rux::LocalPoly u;
    rux::LocalPoly v;
    loadLowered(u, a, da);
    loadLowered(v, b, db);
    const RuxsPolyGF_8u* gcd = &u.header;
    if (!rux::polyIsZero(&v.header)) {
        // The remainders go in turn into dst, U, V, dst, ...
        RuxsPolyGF_8u* dividend = &u.header;
        RuxsPolyGF_8u* divisor = &v.header;
        RuxsPolyGF_8u* store = dst;
        for (;;) {
            remainderInto(dividend, divisor, store);
            if (rux::polyIsZero(store)) break;
            RuxsPolyGF_8u* spent = dividend;
            dividend = divisor;
            divisor = store;
            store = spent;
        }
        gcd = divisor;
    }
    const int32_t d = rux::lowerDegree(gcd->coeffs, gcd->degree);
    if (gcd != dst) std::memcpy(dst->coeffs, gcd->coeffs, static_cast<size_t>(d) + 1);
    dst->degree = d;
    dst->field = gcd->field;
    return ruxStatusOk;
}
