// The AVX-512 lane type: 64 lanes in one 512-bit register, with the byte and word
// instructions of AVX-512BW and the shorter forms of AVX-512VL (the interface is
// rs_lanes.h); its narrower lanes are AVX2's, which every such processor has.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "rs/kernels/rs_lanes_avx2.h"

#define RUX_AVX512_OP __attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) static inline

namespace rux {
namespace {

struct RsLanesAvx512 {
    using V = __m512i;
    using Mask = uint64_t;
    using Narrow = RsLanesAvx2;
    static constexpr int32_t kWidth = 64;

    RUX_AVX512_OP V load(const uint8_t* p) noexcept { return _mm512_load_si512(p); }
    RUX_AVX512_OP V loadu(const uint8_t* p) noexcept { return _mm512_loadu_si512(p); }
    RUX_AVX512_OP void store(uint8_t* p, V a) noexcept { _mm512_store_si512(p, a); }
    RUX_AVX512_OP void storeu(uint8_t* p, V a) noexcept { _mm512_storeu_si512(p, a); }
    RUX_AVX512_OP V zero() noexcept { return _mm512_setzero_si512(); }
    RUX_AVX512_OP V set1(uint8_t c) noexcept { return _mm512_set1_epi8(static_cast<char>(c)); }
    RUX_AVX512_OP V bxor(V a, V b) noexcept { return _mm512_xor_si512(a, b); }
    RUX_AVX512_OP V band(V a, V b) noexcept { return _mm512_and_si512(a, b); }
    RUX_AVX512_OP V bor(V a, V b) noexcept { return _mm512_or_si512(a, b); }
    RUX_AVX512_OP V shl1(V a) noexcept { return _mm512_add_epi8(a, a); }
    RUX_AVX512_OP V lowNibbles(V a) noexcept { return _mm512_and_si512(a, _mm512_set1_epi8(0x0F)); }
    RUX_AVX512_OP V highNibbles(V a) noexcept {
        return _mm512_and_si512(_mm512_srli_epi16(a, 4), _mm512_set1_epi8(0x0F));
    }
    RUX_AVX512_OP V eq(V a, V b) noexcept { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
    RUX_AVX512_OP V ifTop(V a, V b) noexcept { return _mm512_maskz_mov_epi8(_mm512_movepi8_mask(a), b); }
    RUX_AVX512_OP V addIfTop(V acc, V a, V b) noexcept {
        return _mm512_mask_mov_epi8(acc, _mm512_movepi8_mask(a), bxor(acc, b));
    }
    RUX_AVX512_OP Mask zeroLanes(V a) noexcept { return _mm512_cmpeq_epi8_mask(a, zero()); }
    RUX_AVX512_OP bool allZero(V a) noexcept { return _mm512_test_epi8_mask(a, a) == 0; }
    RUX_AVX512_OP V table(const uint8_t* p) noexcept {
        return spread(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
    }
    // The masked forms of broadcasts and shifts: GCC 12 warns of the unmasked ones'
    // undefined pass-through.
    RUX_AVX512_OP V spread(__m128i t) noexcept {
        return _mm512_maskz_broadcast_i32x4(static_cast<__mmask16>(0xFFFF), t);
    }
    RUX_AVX512_OP V lookup(V t, V idx) noexcept { return _mm512_shuffle_epi8(t, idx); }
    // Lanes 16 Q ... 16 Q + 63 of lo followed by hi, whole 128-bit groups moved by valignd.
    template <int Q>
    RUX_AVX512_OP V groupsDown(V lo, V hi) noexcept {
        if constexpr (Q == 0) {
            return lo;
        } else if constexpr (Q == 4) {
            return hi;
        } else {
            return _mm512_maskz_alignr_epi32(static_cast<__mmask16>(0xFFFF), hi, lo, 4 * Q);
        }
    }
    // alignr works within each 128-bit group; the groups one further supply what crosses.
    template <int K>
    RUX_AVX512_OP V alignDown(V lo, V hi) noexcept {
        if constexpr (K % 16 == 0) {
            return groupsDown<K / 16>(lo, hi);
        } else {
            return _mm512_alignr_epi8(groupsDown<K / 16 + 1>(lo, hi), groupsDown<K / 16>(lo, hi), K % 16);
        }
    }
    template <int I>
    RUX_AVX512_OP uint32_t word32(V a) noexcept {
        static_assert(I >= 0 && I <= 3, "lanes 0 ... 15");
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(_mm512_castsi512_si128(a), 4 * I)));
    }
};

}  // namespace
}  // namespace rux

#undef RUX_AVX512_OP
