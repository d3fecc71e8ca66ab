// Shared parts of the shard functions: the work-buffer layout, the argument checks that
// look at shards, the coefficient matrices, and the driver that runs a multiply-accumulate
// over a stripe block by block and records the columns that are not codewords.
//
// Work buffer, from its first 32-byte boundary, for a matrix of `rows` outputs over
// `cols` sources:
//   nibble tables  32 rows cols   (SIMD versions; built once per call)
//   scratch        rsDotScratchSize(rows)   (portable version)
//   coefficients   rows cols
//   column mask    kRsShardBlock  (checks: one byte per column of a block)
#pragma once

#include <cstdint>

#include "rs/kernels/rs_shard_dot.h"
#include "rs/rs_context.h"

namespace rux {

// Columns per block: the check mask's length, so the buffer does not grow with len.
inline constexpr int32_t kRsShardBlock = 1024;

inline constexpr int32_t rsShardBufferSize(int32_t rows, int32_t cols) noexcept {
    return 33 * rows * cols + rsDotScratchSize(rows) + kRsShardBlock + 32;
}

struct RsShardLayout {
    uint8_t* tables;
    uint8_t* scratch;
    uint8_t* coef;
    uint8_t* mask;
};
RsShardLayout rsShardLayout(uint8_t* buffer, int32_t rows, int32_t cols) noexcept;

// True when none of the count pointers is null.
template <typename P>
inline bool rsShardPointersSet(const P* shards, int32_t count) noexcept {
    for (int32_t i = 0; i < count; ++i)
        if (shards[i] == nullptr) return false;
    return true;
}

// The checks that the stripe check and the rebuild share, in their order: null stripe,
// results, context or buffer; the context's tag; a null shard pointer; len below 1.
template <typename P>
inline RuxStatus rsCheckStripeArgs(const P* shards, int32_t len, const int32_t* badCount,
                                   const int32_t* firstBad, const RuxsRSDecodeContext_8u* ctx,
                                   const uint8_t* buffer) noexcept {
    RUX_RETURN_IF(shards == nullptr || badCount == nullptr || firstBad == nullptr || ctx == nullptr ||
                      buffer == nullptr,
                  ruxStatusNullPointer);
    RUX_CHECK_TAG(ctx, kTagDecoder);
    RUX_RETURN_IF(!rsShardPointersSet(shards, ctx->n), ruxStatusNullPointer);
    RUX_RETURN_IF(len < 1, ruxStatusOutOfRange);
    return ruxStatusOk;
}

// A job of `rows` outputs over `srcs` sources whose coefficients are in l.coef for the
// multiply-accumulate version isa (RsShardKernels::dot), with their nibble tables built
// when it is a SIMD one; the caller sets the shards.
RsDotJob rsPlanJob(const RsShardLayout& l, int32_t rows, int32_t stored, int32_t srcs,
                   const RuxsGFContext_8u* f, RsIsa isa) noexcept;

// True when every byte of the count shards (len bytes each) is a field element; free for
// GF(2^8). skip: null, or one flag per shard, shards flagged being left out.
bool rsShardsAreElements(const RuxsGFContext_8u* f, const uint8_t* const* shards, int32_t count,
                         int32_t len, const uint8_t* skip) noexcept;

// coef[t * k + i] = coefficient of x^(d-1-t) in x^(n-1-i) mod g: parity byte t of the
// codeword of the unit message i, for the monic generator g[0 ... d] (d = n - k).
void rsParityMatrix(const uint8_t* g, int32_t d, int32_t k, const RuxsGFContext_8u* f,
                    uint8_t* coef) noexcept;


// The columns that are not codewords, as a count, the first one and a bit map.
struct RsBadColumns {
    int32_t count = 0;
    int32_t first = -1;
    uint8_t* map = nullptr;  // null, or a bit per column
    // Records columns offset ... offset + cols - 1 from flags[0 ... cols-1] (non-zero:
    // not a codeword); offset is a multiple of 8.
    void record(const uint8_t* flags, int32_t offset, int32_t cols) noexcept;
};

// Runs the job over every column of a stripe of len bytes per shard, block by block; the
// columns where an ORed output is not zero are recorded in bad.
void rsRunShardJob(const RsDotJob& job, int32_t len, uint8_t* mask, RsBadColumns& bad) noexcept;

// The stripe's columns that are not codewords of the decoder's code: the remainders of
// their data parts (shards 0 ... k-1) by the generator added to their parity parts.
// Arguments checked.
void rsCheckStripe(const uint8_t* const* shards, int32_t len, const RuxsRSDecodeContext_8u* ctx,
                   uint8_t* buffer, RsBadColumns& bad) noexcept;

}  // namespace rux
