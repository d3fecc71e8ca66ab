// Decoder context: sizing, initialisation with the root list, the two work-buffer size
// queries, and the check of an erasure list that both decoders run on entry.
#include "rs/rs_context.h"
#include "rs/rs_stages.h"

namespace rux {

// A null list or a zero count means no erasures and passes before the count is looked at. Repeated
// positions are accepted here and each counts towards maxCount, which the decoder frame sets to n
// - k.
bool rsCheckErasures_8u(const int32_t* erasures, int32_t count, int32_t n,
                        int32_t maxCount) noexcept {
    if (count == 0 || erasures == nullptr) return true;
    if (count < 0 || count > maxCount) return false;
    // The decoders turn position p into index n - 1 - p, which lies inside the word only for p in
    // 0 ... n - 1.
    for (int32_t i = 0; i < count; ++i)
        if (erasures[i] < 0 || erasures[i] >= n) return false;
    return true;
}

namespace {

RuxStatus decodeBufferSize(const RuxsRSDecodeContext_8u* ctx, int32_t* size,
                           int32_t (*bytes)(int32_t, int32_t) noexcept) noexcept {
    RUX_RETURN_IF(ctx == nullptr || size == nullptr, ruxStatusNullPointer);
    // The tag is checked before n and k are read from the context.
    RUX_CHECK_TAG(ctx, kTagDecoder);
    *size = bytes(ctx->n, ctx->k);
    return ruxStatusOk;
}

}  // namespace

}  // namespace rux

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeGetSize_8u(int32_t n, int32_t k, int32_t* size) {
    return rux::rsContextSize(n, k, size, rux::rsDecoderSize);
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeInit_8u(int32_t n, int32_t k,
                                                    const RuxsGFContext_8u* field, uint8_t root,
                                                    RuxsRSDecodeContext_8u* ctx) {
    RUX_FORWARD_IF_ERROR(rux::rsCheckContextInit(n, k, field, root, ctx));

    uint8_t* roots = rux::rsRootSlot(ctx);
    ctx->tag = rux::kTagDecoder;
    ctx->n = n;
    ctx->k = k;
    // Only the pointer is kept, so the field context must outlive this one.
    ctx->field = field;
    ctx->roots = roots;
    // roots[i] = r * alpha^i: consecutive powers of alpha starting at the root element.
    roots[0] = root;
    // With n = 15 and k = 11 the loop fills roots[1 ... 3], giving four roots.
    for (int32_t i = 1; i < n - k; ++i)
        roots[i] = rux::gfMul(field, roots[i - 1], field->primitive);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeBMGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                               int32_t* size) {
    return rux::decodeBufferSize(ctx, size, rux::rsDecodeBMBufferSize);
}

// The query takes no erasure count, so the size must cover the longest list, n - k entries.
RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSDecodeEEGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                               int32_t* size) {
    return rux::decodeBufferSize(ctx, size, rux::rsDecodeEEBufferSize);
}
