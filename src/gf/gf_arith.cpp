// Element arithmetic in a field context: each operation checks its result pointer and
// context, the context's tag, its element arguments, then its domain, and writes its one
// result byte last.
#include "gf/gf_context.h"

namespace {

inline bool isElement(const RuxsGFContext_8u* ctx, uint8_t a) noexcept { return a < ctx->q; }

// Least non-negative residue of e modulo n, 1 <= n <= 255, for every 32-bit e: the
// remainder of C++ division takes the dividend's sign, so a negative one is lifted once.
// This is the residue that repeated addition of n and end-around folding would reach,
// in a fixed number of steps whatever e is (INT32_MIN included).
inline int32_t residue(int32_t e, int32_t n) noexcept {
    const int32_t r = e % n;
    return r < 0 ? r + n : r;
}

// The checks every element operation shares, in order: result pointer and context not
// null, the context's tag, each element argument below q (b defaults to the element 0).
inline RuxStatus checkElements(const uint8_t* r, const RuxsGFContext_8u* ctx, uint8_t a,
                               uint8_t b = 0) noexcept {
    RUX_RETURN_IF(r == nullptr || ctx == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, rux::kTagField);
    RUX_RETURN_IF(!isElement(ctx, a) || !isElement(ctx, b), ruxStatusOutOfRange);
    return ruxStatusOk;
}

// a + b, the one operation behind both exported names.
inline RuxStatus add(uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* ctx) noexcept {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, a, b));
    *r = static_cast<uint8_t>(a ^ b);
    return ruxStatusOk;
}

}  // namespace

RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFAdd_8u(uint8_t a, uint8_t b, uint8_t* r,
                                             const RuxsGFContext_8u* ctx) {
    return add(a, b, r, ctx);
}

// Subtraction is addition in characteristic 2.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFSub_8u(uint8_t a, uint8_t b, uint8_t* r,
                                             const RuxsGFContext_8u* ctx) {
    return add(a, b, r, ctx);
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFNeg_8u(uint8_t a, uint8_t* r,
                                             const RuxsGFContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, a));
    *r = a;
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFMul_8u(uint8_t a, uint8_t b, uint8_t* r,
                                             const RuxsGFContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, a, b));
    *r = rux::gfMul(ctx, a, b);
    return ruxStatusOk;
}

// A zero divisor is refused even when the dividend is zero too.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFDiv_8u(uint8_t a, uint8_t b, uint8_t* r,
                                             const RuxsGFContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, a, b));
    RUX_RETURN_IF(b == 0, ruxStatusDivideByZero);
    *r = rux::gfDiv(ctx, a, b);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFInv_8u(uint8_t a, uint8_t* r,
                                             const RuxsGFContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, a));
    RUX_RETURN_IF(a == 0, ruxStatusDivideByZero);
    *r = rux::gfInv(ctx, a);
    return ruxStatusOk;
}

// a^e for every 32-bit e: 0 for a = 0 whatever e is (0^0 and negative powers included),
// otherwise alpha^(log a * e mod (q - 1)), so a^(q-1) = 1 and a^-1 = 1/a. For m = 1 every
// exponent reduces to 0 and each nonzero power is 1.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFPow_8u(uint8_t a, int32_t e, uint8_t* r,
                                             const RuxsGFContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, a));
    uint8_t result = 0;
    if (a != 0) {
        const int32_t n = ctx->q - 1;
        const int32_t t = residue(ctx->logTable[a] * residue(e, n), n);  // <= 254 * 254
        result = ctx->expTable[t];
    }
    *r = result;
    return ruxStatusOk;
}

// alpha^e for e in 0 ... q - 1; e = q - 1 gives the table's last entry, 1.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFExpAlpha_8u(uint8_t e, uint8_t* r,
                                                  const RuxsGFContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, e));
    *r = ctx->expTable[e];
    return ruxStatusOk;
}

// The logarithm of a nonzero element, 0 ... q - 2; zero has none.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsGFLogAlpha_8u(uint8_t a, uint8_t* r,
                                                  const RuxsGFContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(checkElements(r, ctx, a));
    RUX_RETURN_IF(a == 0, ruxStatusBadArgument);
    *r = ctx->logTable[a];
    return ruxStatusOk;
}
