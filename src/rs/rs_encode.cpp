// Systematic encoding: the codeword is the message followed by the remainder of
// x^(n-k) * u(x) divided by the generator, highest power first.
#include <cstring>

#include "rs/rs_context.h"

namespace {

// Remainder of x^d * u(x) modulo the monic generator g of degree d, by the division
// register: each message symbol, highest power first, is fed back through g. On return
// reg[i] is the coefficient of x^i of the parity p(x). Reads all k message bytes and
// writes nothing but reg.
void parityRegister(const uint8_t* msg, int32_t k, const RuxsPolyGF_8u* gen,
                    uint8_t* reg) noexcept {
    const RuxsGFContext_8u* f = gen->field;
    const uint8_t* g = gen->coeffs;
    const int32_t d = gen->degree;
    const int32_t q1 = f->q - 1;
    // Logarithms of the generator's coefficients, -1 marking a zero coefficient, so that
    // each product in the loop is one addition and one lookup.
    int32_t lg[rux::kRsMaxLength];
    for (int32_t i = 0; i < d; ++i) lg[i] = (g[i] == 0) ? -1 : f->logTable[g[i]];
    for (int32_t i = 0; i < d; ++i) reg[i] = 0;
    for (int32_t t = 0; t < k; ++t) {
        const uint8_t fb = static_cast<uint8_t>(msg[t] ^ reg[d - 1]);
        if (fb == 0) {
            for (int32_t i = d - 1; i >= 1; --i) reg[i] = reg[i - 1];
            reg[0] = 0;
            continue;
        }
        const int32_t lf = f->logTable[fb];
        auto times = [&](int32_t i) noexcept -> uint8_t {
            if (lg[i] < 0) return 0;
            int32_t s = lf + lg[i];
            if (s > q1) s -= q1;
            return f->expTable[s];
        };
        for (int32_t i = d - 1; i >= 1; --i) reg[i] = static_cast<uint8_t>(reg[i - 1] ^ times(i));
        reg[0] = times(0);
    }
}

}  // namespace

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

    // The register lives on the stack, so every permitted sharing of message, codeword and
    // work buffer (any of them at one address) gives the same codeword: the message is
    // read whole before the first codeword byte is written, and the buffer is not needed.
    uint8_t reg[rux::kRsMaxLength];
    parityRegister(message, k, ctx->generator, reg);
    if (codeword != message) std::memcpy(codeword, message, static_cast<size_t>(k));
    rux::rsCopyReversed(codeword + k, reg, n - k);
    return ruxStatusOk;
}
