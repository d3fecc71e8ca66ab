// Checking a stripe: a column is a codeword exactly when the remainder of its data part
// by the generator equals its parity part, so the check is the encoder's matrix product
// with the stored parity added, every output ORed into one flag per column.
#include "rs/rs_shards.h"

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSCheckShardsGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                                  int32_t* size) {
    RUX_RETURN_IF(ctx == nullptr || size == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, rux::kTagDecoder);
    *size = rux::rsShardBufferSize(ctx->n - ctx->k, ctx->k);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSCheckShards_8u(const uint8_t* const* shards, int32_t len,
                                                     int32_t* badCount, int32_t* firstBad,
                                                     uint8_t* badMap,
                                                     const RuxsRSDecodeContext_8u* ctx,
                                                     uint8_t* buffer) {
    RUX_FORWARD_IF_ERROR(rux::rsCheckStripeArgs(shards, len, badCount, firstBad, ctx, buffer));
    // Bytes outside the field would index past its tables.
    RUX_RETURN_IF(!rux::rsShardsAreElements(ctx->field, shards, ctx->n, len, nullptr), ruxStatusOutOfRange);

    rux::RsBadColumns bad;
    bad.map = badMap;
    rux::rsCheckStripe(shards, len, ctx, buffer, bad);
    *badCount = bad.count;
    *firstBad = bad.first;
    return ruxStatusOk;
}
