// The SIMD shard multiply-accumulate, written once over the lane type L (rs_lanes.h).
// Outputs go in groups of up to four whose multipliers (nibble tables or affine matrices,
// RsConstMul) stay in registers while one source after another streams past, split into
// nibbles once and looked up once per output;
// the group's running sums for a pass of columns stay in the first-level cache. Streaming each source along its shard, rather than stepping across
// all shards for every few columns, keeps the accesses sequential. Columns past the last
// whole vector go to the portable version, which gives the same bytes.
//
// Part of the kernel bodies that rs_kernels_over.h gathers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rs/kernels/rs_lanes.h"
#include "rs/kernels/rs_shard_dot.h"

namespace rux {
namespace {

// The loops over a group's outputs run unrolled, so that its tables stay in registers.
#define RUX_SHARD_UNROLL _Pragma("GCC unroll 8")

// Outputs per group: four where there are sixteen vector registers, two on 32-bit x86
// with its eight.
inline constexpr int32_t kShardGroup = sizeof(void*) == 8 ? 4 : 2;
// Columns per pass.
inline constexpr int32_t kShardPass = 512;
static_assert(kShardGroup * kShardPass <= rsDotScratchSize(1), "running sums fit the scratch");

// Adds source i's products to the G running sums of a pass over cols columns (a multiple
// of the vector width) at col. The first source starts the sums (from the added shards
// where there are), the last one writes them out: stored outputs to their shards, the
// others ORed into the mask.
template <typename L, int32_t G, bool First, bool Last>
RUX_KERNEL_TARGET inline void shardDotSource(const RsDotJob& job, int32_t r0, int32_t i, size_t col, int32_t cols,
                                             uint8_t* sums, uint8_t* mask) noexcept {
    using V = typename L::V;
    constexpr auto kG = static_cast<size_t>(G);
    constexpr auto kPass = static_cast<size_t>(kShardPass);
    const size_t rowTables = 32 * static_cast<size_t>(job.srcs);
    const uint8_t* tab = job.tables + static_cast<size_t>(r0) * rowTables + 32 * static_cast<size_t>(i);
    RsConstMul<L> c[kG];
    const uint8_t* in[kG];
    uint8_t* out[kG];
    bool anyToMask = false;
    RUX_SHARD_UNROLL
    for (int32_t g = 0; g < G; ++g) {
        const int32_t r = r0 + g;
        c[g] = RsConstMul<L>::load(tab + static_cast<size_t>(g) * rowTables);
        in[g] = (First && r >= job.stored && job.init != nullptr) ? job.init[r - job.stored] + col : nullptr;
        out[g] = (Last && r < job.stored) ? job.dst[r] + col : nullptr;
        anyToMask = anyToMask || r >= job.stored;
    }
    const uint8_t* s = job.src[i] + col;
    for (int32_t j = 0; j < cols; j += L::kWidth) {
        const auto at = static_cast<size_t>(j);
        const V x = L::loadu(s + at);
        V any = L::zero();
        RUX_SHARD_UNROLL
        for (int32_t g = 0; g < G; ++g) {
            uint8_t* sum = sums + static_cast<size_t>(g) * kPass + at;
            V a = c[g].apply(x);  // the nibble split of x, shared by the group
            if (!First) {
                a = L::bxor(a, L::loadu(sum));
            } else if (in[g] != nullptr) {
                a = L::bxor(a, L::loadu(in[g] + at));
            }
            if (!Last) {
                L::storeu(sum, a);
            } else if (out[g] != nullptr) {
                L::storeu(out[g] + at, a);
            } else {
                any = L::bor(any, a);
            }
        }
        if (Last && anyToMask) L::storeu(mask + at, L::bor(L::loadu(mask + at), any));
    }
}

// Outputs r0 ... r0 + G - 1 over one pass of cols columns at col; mask indexed from col.
template <typename L, int32_t G>
RUX_KERNEL_TARGET inline void shardDotPass(const RsDotJob& job, int32_t r0, size_t col, int32_t cols,
                                           uint8_t* mask) noexcept {
    uint8_t* sums = job.scratch;
    const int32_t last = job.srcs - 1;
    if (last == 0) return shardDotSource<L, G, true, true>(job, r0, 0, col, cols, sums, mask);
    shardDotSource<L, G, true, false>(job, r0, 0, col, cols, sums, mask);
    for (int32_t i = 1; i < last; ++i) shardDotSource<L, G, false, false>(job, r0, i, col, cols, sums, mask);
    shardDotSource<L, G, false, true>(job, r0, last, col, cols, sums, mask);
}

template <typename L>
RUX_KERNEL_TARGET inline void rsShardDotSimd(const RsDotJob& job, size_t offset, int32_t count,
                                             uint8_t* mask) noexcept {
    const int32_t whole = count / L::kWidth * L::kWidth;
    for (int32_t p = 0; p < whole; p += kShardPass) {
        const int32_t cols = whole - p < kShardPass ? whole - p : kShardPass;
        const size_t col = offset + static_cast<size_t>(p);
        for (int32_t r0 = 0; r0 < job.rows; r0 += kShardGroup) {
            const int32_t left = job.rows - r0;
            switch (left >= kShardGroup ? kShardGroup : left) {
                case 1: shardDotPass<L, 1>(job, r0, col, cols, mask + p); break;
                case 2: shardDotPass<L, 2>(job, r0, col, cols, mask + p); break;
                case 3: shardDotPass<L, 3>(job, r0, col, cols, mask + p); break;
                default: shardDotPass<L, kShardGroup>(job, r0, col, cols, mask + p); break;
            }
        }
    }
    if (whole < count) rsShardDot_portable(job, offset + static_cast<size_t>(whole), count - whole, mask + whole);
}

}  // namespace
}  // namespace rux

#undef RUX_SHARD_UNROLL
