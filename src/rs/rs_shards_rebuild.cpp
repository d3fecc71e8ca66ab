// Rebuilding erased shards. With the parity checks H[i][p] = roots[i]^(n-1-p) =
// w_p X_p^i (w_p = r^(n-1-p), X_p = alpha^(n-1-p), r = roots[0]), the first e checks
// solved for the e erased bytes give, by Lagrange interpolation on the erased points,
//   c_a = sum over survivors s of  G_s / (w_a Gamma'_a (X_s + X_a))  c_s,
// with Gamma(x) = prod over erased b of (x + X_b), G_s = w_s Gamma(X_s) and Gamma'_a the
// product over the other erased b of (X_a + X_b): a Cauchy-like matrix, found once per
// call in O(e n) products. The remaining checks, taken as the syndromes of Gamma(x) S(x)
// from x^e up, involve only the survivors: sum_s G_s X_s^l c_s, l = 0 ... n-k-e-1, all
// zero exactly when the rebuilt column is a codeword. Both run as one multiply-accumulate
// over the surviving shards.
#include "rs/rs_shards.h"

#include "rs/rs_stages.h"

namespace rux {
namespace {

// The erasure list is as the decoders take it, and names no position twice.
bool erasuresAcceptable(const int32_t* erasures, int32_t count, int32_t n, int32_t d) noexcept {
    if (!rsCheckErasures_8u(erasures, count, n, d)) return false;
    const int32_t e = rsErasureCount(erasures, count);
    uint8_t seen[kRsMaxLength] = {};
    for (int32_t a = 0; a < e; ++a) {
        if (seen[erasures[a]] != 0) return false;
        seen[erasures[a]] = 1;
    }
    return true;
}

// exponent reduced into 0 ... q - 2.
inline int32_t reduce(int32_t x, int32_t q1) noexcept { return x % q1; }

// The rebuild and check coefficients: rows 0 ... e-1 give the erased bytes, rows
// e ... d-1 the checks; one column per survivor, in survivor order.
void rebuildMatrix(const RuxsRSDecodeContext_8u* ctx, const int32_t* erasures, int32_t e,
                   const int32_t* survivors, uint8_t* coef) noexcept {
    const RuxsGFContext_8u* f = ctx->field;
    const uint8_t* exp = f->expTable;
    const uint8_t* log = f->logTable;
    const int32_t q1 = f->q - 1;
    const int32_t n = ctx->n;
    const int32_t d = n - ctx->k;
    const int32_t s = n - e;
    const int32_t logR = log[ctx->roots[0]];
    // log X_p = n - 1 - p; log w_p = log r (n - 1 - p).
    auto logX = [n](int32_t p) { return n - 1 - p; };
    auto logW = [&](int32_t p) { return reduce(logR * (n - 1 - p), q1); };
    auto sumX = [&](int32_t p, int32_t b) {  // log (X_p + X_b), p != b
        return static_cast<int32_t>(log[exp[logX(p)] ^ exp[logX(b)]]);
    };

    int32_t logD[kRsMaxLength];
    for (int32_t a = 0; a < e; ++a) {
        int32_t t = logW(erasures[a]);
        for (int32_t b = 0; b < e; ++b)
            if (b != a) t += sumX(erasures[a], erasures[b]);
        logD[a] = q1 - reduce(t, q1);  // 1 / (w_a Gamma'_a)
    }
    for (int32_t c = 0; c < s; ++c) {
        const int32_t p = survivors[c];
        int32_t logG = logW(p);
        for (int32_t b = 0; b < e; ++b) logG += sumX(p, erasures[b]);
        logG = reduce(logG, q1);
        for (int32_t a = 0; a < e; ++a)
            coef[static_cast<size_t>(a) * static_cast<size_t>(s) + static_cast<size_t>(c)] =
                exp[reduce(logG + logD[a] + q1 - sumX(p, erasures[a]), q1)];
        for (int32_t l = 0; l < d - e; ++l)
            coef[static_cast<size_t>(e + l) * static_cast<size_t>(s) + static_cast<size_t>(c)] =
                exp[reduce(logG + l * logX(p), q1)];
    }
}

}  // namespace
}  // namespace rux

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSRebuildShardsGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                                    int32_t* size) {
    RUX_RETURN_IF(ctx == nullptr || size == nullptr, ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, rux::kTagDecoder);
    // The largest matrix: n - k outputs over n sources bounds every erasure count, and the
    // check without erasures (n - k over k).
    *size = rux::rsShardBufferSize(ctx->n - ctx->k, ctx->n);
    return ruxStatusOk;
}

RUX_EXPORT RuxStatus RUXDI_CALL ruxsRSRebuildShards_8u(const int32_t* erasures, int32_t count,
                                                       uint8_t* const* shards, int32_t len,
                                                       int32_t* badCount, int32_t* firstBad,
                                                       const RuxsRSDecodeContext_8u* ctx,
                                                       uint8_t* buffer) {
    RUX_FORWARD_IF_ERROR(rux::rsCheckStripeArgs(shards, len, badCount, firstBad, ctx, buffer));
    const int32_t n = ctx->n;
    const int32_t d = n - ctx->k;
    RUX_RETURN_IF(!rux::erasuresAcceptable(erasures, count, n, d), ruxStatusBadArgument);
    const int32_t e = rux::rsErasureCount(erasures, count);
    uint8_t erased[rux::kRsMaxLength] = {};
    for (int32_t a = 0; a < e; ++a) erased[erasures[a]] = 1;
    // Bytes outside the field would index past its tables; the erased bytes are not read.
    const auto* in = reinterpret_cast<const uint8_t* const*>(shards);
    RUX_RETURN_IF(!rux::rsShardsAreElements(ctx->field, in, n, len, erased), ruxStatusOutOfRange);

    rux::RsBadColumns bad;
    if (e == 0) {
        rux::rsCheckStripe(in, len, ctx, buffer, bad);
    } else {
        const uint8_t* src[rux::kRsMaxLength];
        uint8_t* dst[rux::kRsMaxLength];
        int32_t survivors[rux::kRsMaxLength];
        int32_t s = 0;
        for (int32_t p = 0; p < n; ++p)
            if (erased[p] == 0) {
                survivors[s] = p;
                src[s++] = shards[p];
            }
        for (int32_t a = 0; a < e; ++a) dst[a] = shards[erasures[a]];

        const rux::RsShardLayout l = rux::rsShardLayout(buffer, d, s);
        rux::rebuildMatrix(ctx, erasures, e, survivors, l.coef);
        rux::RsDotJob job = rux::rsPlanJob(l, d, e, s, ctx->field, rux::rsShardKernels(len).dot);
        job.src = src;
        job.dst = dst;
        rux::rsRunShardJob(job, len, l.mask, bad);
    }
    *badCount = bad.count;
    *firstBad = bad.first;
    return ruxStatusOk;
}
