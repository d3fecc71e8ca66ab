// Systematic encoding: the codeword is the message followed by the remainder of
// x^(n-k) * u(x) divided by the generator, highest power first.
#include <cstring>

#include "rs/rs_context.h"
#include "rs/kernels/rs_kernels.h"

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSEncode_8u(const uint8_t* message, uint8_t* codeword,
                                                const RuxsRSEncodeContext_8u* ctx,
                                                uint8_t* buffer) {
    RUX_RETURN_IF(message == nullptr || codeword == nullptr || ctx == nullptr || buffer == nullptr,
                  ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, rux::kTagEncoder);
    const int32_t n = ctx->n;
    const int32_t k = ctx->k;
    // Bytes outside the field would index past its tables.
    RUX_RETURN_IF(!rux::gfAllElements(ctx->field, message, k), ruxStatusOutOfRange);

    // The parity is the remainder of x^(n-k) u(x) modulo the generator, found by long
    // division on the stack by the version this call runs (rs/kernels/rs_dispatch.cpp),
    // whose tables come from the field polynomial alone; it comes out highest power
    // first, in codeword order. The division reads the whole message before the first
    // codeword byte is written, so every permitted sharing of message, codeword and work
    // buffer (any of them at one address) gives the same codeword, and the buffer is not
    // needed.
    const RuxsPolyGF_8u* gen = ctx->generator;
    uint8_t parity[rux::kRsMaxLength];
    rux::rsRemainder(rux::rsKernelIsa(), gen->coeffs, n - k, rux::rsFieldPoly(gen->field), message, k, parity);
    if (codeword != message) std::memcpy(codeword, message, static_cast<size_t>(k));
    std::memcpy(codeword + k, parity, static_cast<size_t>(n - k));
    return ruxStatusOk;
}
