// The SIMD shard multiply-accumulate, written once over the lane type L (rs_lanes.h).
// The columns go in passes, the outputs in blocks whose running sums for a pass the
// scratch holds, and the sources in runs of a few: each group of up to four outputs of a
// block, whose multipliers (nibble tables or affine matrices, RsConstMul) stay in
// registers, takes the run's sources one after another, each split into nibbles once and
// looked up once per output, while the next run's sources are fetched. A run's sources
// are thus read once per pass and block, and again from the first-level cache for the
// block's other groups.
//
// Passes are of kShardPass columns and as many blocks as that takes, whatever the shards'
// length and addresses: measured on stripes of one allocation whose shards lie a power of
// two apart, passes short enough for a single block were slower, not faster. Columns past
// the last whole vector go to the portable version, which gives the same bytes.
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
// Sources per run: with the scratch's lines they share the first-level cache's ways.
inline constexpr int32_t kShardRun = 4;
// Columns per pass, a multiple of every vector width.
inline constexpr int32_t kShardPass = 512;
// Outputs of a block in passes of kShardPass: as many as the scratch holds, a multiple of
// the group, at least one group (rsDotScratchSize).
inline constexpr int32_t shardBlockRows(int32_t rows) noexcept {
    const int32_t fit = rsDotScratchSize(rows) / kShardPass / kShardGroup * kShardGroup;
    return fit < rows ? fit : rows;
}
static_assert(rsDotScratchSize(1) >= kShardGroup * kShardPass, "a group's sums fit the scratch");

// Adds source i's products to the G running sums of a pass over cols columns (a multiple
// of the vector width) at col, sums[g * pass ...] for output r0 + g. The first
// source starts the sums (from the added shards where there are), the last one writes them
// out: stored outputs to their shards, the others ORed into the mask. The same columns of
// the shard ahead (null: none) are asked for meanwhile.
template <typename L, int32_t G, bool First, bool Last>
RUX_KERNEL_TARGET inline void shardDotSource(const RsDotJob& job, int32_t r0, int32_t i, size_t col, int32_t cols,
                                             uint8_t* sums, size_t pass, const uint8_t* ahead,
                                             uint8_t* mask) noexcept {
    using V = typename L::V;
    constexpr auto kG = static_cast<size_t>(G);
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
        if (ahead != nullptr) __builtin_prefetch(ahead + at);
        V any = L::zero();
        RUX_SHARD_UNROLL
        for (int32_t g = 0; g < G; ++g) {
            uint8_t* sum = sums + static_cast<size_t>(g) * pass + at;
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

// Outputs r0 ... r0 + G - 1 over sources i0 ... i1 - 1 for one pass of cols columns at
// col, their sums at sums; mask indexed from col. With ahead, the next run's sources are
// asked for meanwhile.
template <typename L, int32_t G>
RUX_KERNEL_TARGET inline void shardDotRun(const RsDotJob& job, int32_t r0, int32_t i0, int32_t i1, size_t col,
                                          int32_t cols, uint8_t* sums, size_t pass, bool ahead,
                                          uint8_t* mask) noexcept {
    const int32_t last = job.srcs - 1;
    for (int32_t i = i0; i < i1; ++i) {
        const int32_t next = i + kShardRun;
        const uint8_t* pre = ahead && next <= last ? job.src[next] + col : nullptr;
        if (i == 0 && i == last) {
            shardDotSource<L, G, true, true>(job, r0, i, col, cols, sums, pass, pre, mask);
        } else if (i == 0) {
            shardDotSource<L, G, true, false>(job, r0, i, col, cols, sums, pass, pre, mask);
        } else if (i == last) {
            shardDotSource<L, G, false, true>(job, r0, i, col, cols, sums, pass, pre, mask);
        } else {
            shardDotSource<L, G, false, false>(job, r0, i, col, cols, sums, pass, pre, mask);
        }
    }
}

template <typename L>
RUX_KERNEL_TARGET inline void rsShardDotSimd(const RsDotJob& job, size_t offset, int32_t count,
                                             uint8_t* mask) noexcept {
    const int32_t whole = count / L::kWidth * L::kWidth;
    const int32_t passCols = kShardPass;
    const int32_t blockRows = shardBlockRows(job.rows);
    const auto pass = static_cast<size_t>(passCols);
    for (int32_t p = 0; p < whole; p += passCols) {
        const int32_t cols = whole - p < passCols ? whole - p : passCols;
        const size_t col = offset + static_cast<size_t>(p);
        for (int32_t b0 = 0; b0 < job.rows; b0 += blockRows) {
            const int32_t b1 = job.rows - b0 < blockRows ? job.rows : b0 + blockRows;
            for (int32_t i0 = 0; i0 < job.srcs; i0 += kShardRun) {
                const int32_t i1 = job.srcs - i0 < kShardRun ? job.srcs : i0 + kShardRun;
                for (int32_t r0 = b0; r0 < b1; r0 += kShardGroup) {
                    uint8_t* sums = job.scratch + static_cast<size_t>(r0 - b0) * pass;
                    const bool ahead = r0 == b0;
                    switch (b1 - r0 >= kShardGroup ? kShardGroup : b1 - r0) {
                        case 1: shardDotRun<L, 1>(job, r0, i0, i1, col, cols, sums, pass, ahead, mask + p); break;
                        case 2: shardDotRun<L, 2>(job, r0, i0, i1, col, cols, sums, pass, ahead, mask + p); break;
                        case 3: shardDotRun<L, 3>(job, r0, i0, i1, col, cols, sums, pass, ahead, mask + p); break;
                        default: shardDotRun<L, kShardGroup>(job, r0, i0, i1, col, cols, sums, pass, ahead, mask + p); break;
                    }
                }
            }
        }
    }
    if (whole < count) rsShardDot_portable(job, offset + static_cast<size_t>(whole), count - whole, mask + whole);
}

}  // namespace
}  // namespace rux

#undef RUX_SHARD_UNROLL
