// Encoding a stripe: the parity shards as the parity matrix times the data shards, where
// column i of the matrix is the parity of the unit message i (x^(n-1-i) mod g). Short
// stripes are encoded one codeword at a time instead.
#include "rs/rs_shards.h"

#include "rs/kernels/rs_kernels.h"

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSEncodeShardsGetBufferSize_8u(const RuxsRSEncodeContext_8u* ctx,
                                                                   int32_t* size) {
    RUX_RETURN_IF(ctx == nullptr || size == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, rux::kTagEncoder);
    *size = rux::rsShardBufferSize(ctx->n - ctx->k, ctx->k);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSEncodeShards_8u(const uint8_t* const* data, uint8_t* const* parity,
                                                      int32_t len, const RuxsRSEncodeContext_8u* ctx,
                                                      uint8_t* buffer) {
    RUX_RETURN_IF(data == nullptr || parity == nullptr || ctx == nullptr || buffer == nullptr,
                  ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, rux::kTagEncoder);
    const int32_t k = ctx->k;
    const int32_t d = ctx->n - k;
    RUX_RETURN_IF(!rux::rsShardPointersSet(data, k) || !rux::rsShardPointersSet(parity, d),
                  ruxStatusNullPointer);
    RUX_RETURN_IF(len < 1, ruxStatusOutOfRange);
    // Bytes outside the field would index past its tables.
    RUX_RETURN_IF(!rux::rsShardsAreElements(ctx->field, data, k, len, nullptr), ruxStatusOutOfRange);

    const rux::RsShardKernels kernels = rux::rsShardKernels(len);
    const uint8_t* g = ctx->generator->coeffs;
    const rux::RsFieldPoly fp = rux::rsFieldPoly(ctx->field);
    if (kernels.byCodeword) {
        uint8_t msg[rux::kRsMaxLength];
        uint8_t par[rux::kRsMaxLength];
        for (int32_t j = 0; j < len; ++j) {
            for (int32_t i = 0; i < k; ++i) msg[i] = data[i][j];
            rux::rsRemainder(kernels.isa, g, d, fp, msg, k, par);
            for (int32_t t = 0; t < d; ++t) parity[t][j] = par[t];
        }
        return ruxStatusOk;
    }

    const rux::RsShardLayout l = rux::rsShardLayout(buffer, d, k);
    rux::rsParityMatrix(g, d, k, ctx->field, l.coef);
    rux::RsDotJob job = rux::rsPlanJob(l, d, d, k, ctx->field, kernels.dot);
    job.src = data;
    job.dst = parity;
    rux::RsBadColumns none;
    rux::rsRunShardJob(job, len, l.mask, none);
    return ruxStatusOk;
}
