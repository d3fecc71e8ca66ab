// Encoder context: sizing, initialisation with the generator polynomial, and the size of
// the encoder's work buffer.
#include "rs/rs_context.h"

namespace rux {

void rsBuildGenerator_8u(RuxsPolyGF_8u* gen, uint8_t r, int32_t factors) noexcept {
    const RuxsGFContext_8u* f = gen->field;
    uint8_t* c = gen->coeffs;
    // Start with x + r.
    c[0] = 0;
    c[1] = 1;
    gen->degree = 1;
    c[0] = static_cast<uint8_t>(c[0] ^ r);
    uint8_t rho = r;
    for (int32_t step = 1; step < factors; ++step) {
        rho = gfMul(f, rho, f->primitive);
        // Multiply by x + rho in place, from the top down so each step reads the old
        // coefficient i - 1.
        const int32_t d = gen->degree;
        c[d + 1] = c[d];
        for (int32_t i = d; i >= 1; --i)
            c[i] = static_cast<uint8_t>(c[i - 1] ^ gfMul(f, rho, c[i]));
        c[0] = gfMul(f, rho, c[0]);
        gen->degree = lowerDegree(c, d + 1);
    }
}

}  // namespace rux

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSEncodeGetSize_8u(int32_t n, int32_t k, int32_t* size) {
    return rux::rsContextSize(n, k, size, rux::rsEncoderSize);
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSEncodeInit_8u(int32_t n, int32_t k,
                                                    const RuxsGFContext_8u* field, uint8_t root,
                                                    RuxsRSEncodeContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(rux::rsCheckContextInit(n, k, field, root, ctx));

    RuxsPolyGF_8u* gen = rux::rsGeneratorSlot(ctx);
    ctx->tag = rux::kTagEncoder;
    ctx->n = n;
    ctx->k = k;
    ctx->field = field;
    ctx->generator = gen;
    // The generator is an ordinary polynomial block: header, then its own coefficients,
    // starting as the zero polynomial of capacity n - k + 1.
    rux::polyLayOver(gen, field, reinterpret_cast<uint8_t*>(gen) + rux::kPolyHeaderSize, n - k + 1);
    gen->coeffs[0] = 0;
    rux::rsBuildGenerator_8u(gen, root, n - k);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSEncodeGetBufferSize_8u(const RuxsRSEncodeContext_8u* ctx,
                                                             int32_t* size) {
    RUX_RETURN_IF(ctx == nullptr || size == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, rux::kTagEncoder);
    *size = rux::rsEncodeBufferSize(ctx->n, ctx->k);
    return ruxStatusOk;
}
