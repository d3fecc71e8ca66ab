// The SIMD shard multiply-accumulate, written once over the vector type (ShardVec16 for
// SSSE3, ShardVec32 for AVX2). Outputs go in groups of up to four: for each run of
// columns the group's accumulators stay in registers while every source vector is loaded
// once, split into its nibbles and looked up in each output's tables. Columns past the
// last whole vector go to the portable version, which gives the same bytes.
//
// Included by rs_shard_dot_<isa>.cpp only, after they define RUX_KERNEL_TARGET.
// Everything here has internal linkage and its own target attribute, so no function
// compiled for one instruction set can stand in for another's at link time.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "rs/kernels/rs_shard_dot.h"

namespace rux {
namespace {

#define RUX_SHARD_VEC16 __attribute__((target("ssse3"), always_inline)) static inline
#define RUX_SHARD_VEC32 __attribute__((target("avx2"), always_inline)) static inline

struct ShardVec16 {
    using V = __m128i;
    static constexpr int32_t kWidth = 16;
    RUX_SHARD_VEC16 V load(const uint8_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    RUX_SHARD_VEC16 void store(uint8_t* p, V a) noexcept { _mm_storeu_si128(reinterpret_cast<V*>(p), a); }
    RUX_SHARD_VEC16 V zero() noexcept { return _mm_setzero_si128(); }
    RUX_SHARD_VEC16 V bxor(V a, V b) noexcept { return _mm_xor_si128(a, b); }
    RUX_SHARD_VEC16 V bor(V a, V b) noexcept { return _mm_or_si128(a, b); }
    RUX_SHARD_VEC16 V nibbles() noexcept { return _mm_set1_epi8(0x0F); }
    RUX_SHARD_VEC16 V low(V a, V nib) noexcept { return _mm_and_si128(a, nib); }
    RUX_SHARD_VEC16 V high(V a, V nib) noexcept { return _mm_and_si128(_mm_srli_epi16(a, 4), nib); }
    // A 16-byte table (aligned) in every 128-bit half.
    RUX_SHARD_VEC16 V table(const uint8_t* p) noexcept { return _mm_load_si128(reinterpret_cast<const V*>(p)); }
    RUX_SHARD_VEC16 V lookup(V t, V idx) noexcept { return _mm_shuffle_epi8(t, idx); }
};

struct ShardVec32 {
    using V = __m256i;
    static constexpr int32_t kWidth = 32;
    RUX_SHARD_VEC32 V load(const uint8_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    RUX_SHARD_VEC32 void store(uint8_t* p, V a) noexcept { _mm256_storeu_si256(reinterpret_cast<V*>(p), a); }
    RUX_SHARD_VEC32 V zero() noexcept { return _mm256_setzero_si256(); }
    RUX_SHARD_VEC32 V bxor(V a, V b) noexcept { return _mm256_xor_si256(a, b); }
    RUX_SHARD_VEC32 V bor(V a, V b) noexcept { return _mm256_or_si256(a, b); }
    RUX_SHARD_VEC32 V nibbles() noexcept { return _mm256_set1_epi8(0x0F); }
    RUX_SHARD_VEC32 V low(V a, V nib) noexcept { return _mm256_and_si256(a, nib); }
    RUX_SHARD_VEC32 V high(V a, V nib) noexcept { return _mm256_and_si256(_mm256_srli_epi16(a, 4), nib); }
    RUX_SHARD_VEC32 V table(const uint8_t* p) noexcept {
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    RUX_SHARD_VEC32 V lookup(V t, V idx) noexcept { return _mm256_shuffle_epi8(t, idx); }
};

#undef RUX_SHARD_VEC16
#undef RUX_SHARD_VEC32

// Vectors per source load: two where there are registers for eight accumulators, one on
// 32-bit x86 with its eight vector registers.
inline constexpr int32_t kShardRun = sizeof(void*) == 8 ? 2 : 1;
inline constexpr int32_t kShardGroup = sizeof(void*) == 8 ? 4 : 2;

// Outputs r0 ... r0 + G - 1 over the columns [at, at + cols), cols a multiple of W vectors.
template <typename L, int32_t G, int32_t W>
RUX_KERNEL_TARGET inline void shardDotGroup(const RsDotJob& job, int32_t r0, size_t at, int32_t cols,
                                            uint8_t* mask) noexcept {
    using V = typename L::V;
    constexpr int32_t kStep = W * L::kWidth;
    constexpr auto kG = static_cast<size_t>(G);
    constexpr auto kW = static_cast<size_t>(W);
    const V nib = L::nibbles();
    const int32_t srcs = job.srcs;
    const size_t rowTables = 32 * static_cast<size_t>(srcs);
    const uint8_t* tab0 = job.tables + static_cast<size_t>(r0) * rowTables;
    bool reduced = false;
    for (int32_t g = 0; g < G; ++g) reduced = reduced || r0 + g >= job.stored;
    for (int32_t j = 0; j < cols; j += kStep) {
        const size_t col = at + static_cast<size_t>(j);
        V acc[kG][kW];
        for (int32_t g = 0; g < G; ++g) {
            const int32_t r = r0 + g;
            for (int32_t w = 0; w < W; ++w)
                acc[g][w] = (r >= job.stored && job.init != nullptr)
                                ? L::load(job.init[r - job.stored] + col + w * L::kWidth)
                                : L::zero();
        }
        const uint8_t* tab = tab0;
        for (int32_t i = 0; i < srcs; ++i, tab += 32) {
            const uint8_t* s = job.src[i] + col;
            V lo[kW], hi[kW];
            for (int32_t w = 0; w < W; ++w) {
                const V x = L::load(s + w * L::kWidth);
                lo[w] = L::low(x, nib);
                hi[w] = L::high(x, nib);
            }
            for (int32_t g = 0; g < G; ++g) {
                const uint8_t* t = tab + static_cast<size_t>(g) * rowTables;
                const V tl = L::table(t);
                const V th = L::table(t + 16);
                for (int32_t w = 0; w < W; ++w)
                    acc[g][w] = L::bxor(acc[g][w], L::bxor(L::lookup(tl, lo[w]), L::lookup(th, hi[w])));
            }
        }
        V any[kW];
        for (int32_t w = 0; w < W; ++w) any[w] = L::zero();
        for (int32_t g = 0; g < G; ++g) {
            const int32_t r = r0 + g;
            for (int32_t w = 0; w < W; ++w) {
                if (r < job.stored) {
                    L::store(job.dst[r] + col + w * L::kWidth, acc[g][w]);
                } else {
                    any[w] = L::bor(any[w], acc[g][w]);
                }
            }
        }
        if (reduced) {
            for (int32_t w = 0; w < W; ++w) {
                uint8_t* mk = mask + (col - at) + static_cast<size_t>(w * L::kWidth);
                L::store(mk, L::bor(L::load(mk), any[w]));
            }
        }
    }
}

// Every output over [at, at + cols), cols a multiple of W vectors; mask indexed from at.
template <typename L, int32_t W>
RUX_KERNEL_TARGET inline void shardDotRun(const RsDotJob& job, size_t at, int32_t cols, uint8_t* mask) noexcept {
    for (int32_t r0 = 0; r0 < job.rows; r0 += kShardGroup) {
        const int32_t left = job.rows - r0;
        switch (left >= kShardGroup ? kShardGroup : left) {
            case 1: shardDotGroup<L, 1, W>(job, r0, at, cols, mask); break;
            case 2: shardDotGroup<L, 2, W>(job, r0, at, cols, mask); break;
            case 3: shardDotGroup<L, 3, W>(job, r0, at, cols, mask); break;
            default: shardDotGroup<L, kShardGroup, W>(job, r0, at, cols, mask); break;
        }
    }
}

template <typename L>
RUX_KERNEL_TARGET inline void rsShardDotSimd(const RsDotJob& job, size_t offset, int32_t count,
                                             uint8_t* mask) noexcept {
    constexpr int32_t kRun = kShardRun * L::kWidth;
    const int32_t runs = count / kRun * kRun;
    if (runs > 0) shardDotRun<L, kShardRun>(job, offset, runs, mask);
    int32_t done = runs;
    if (kShardRun > 1 && count - done >= L::kWidth) {
        shardDotRun<L, 1>(job, offset + static_cast<size_t>(done), L::kWidth, mask + done);
        done += L::kWidth;
    }
    if (done < count) rsShardDot_portable(job, offset + static_cast<size_t>(done), count - done, mask + done);
}

}  // namespace
}  // namespace rux
