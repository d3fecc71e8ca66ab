// The GFNI lane types: AVX2's and AVX-512's lanes with the affine instruction
// gf2p8affineqb (the affine members of rs_lanes.h). A product with a constant of any field
// of any polynomial is GF(2)-linear, so it is one 8x8 bit matrix per constant and one
// instruction per vector; gf2p8mulb, exact only for the polynomial 0x11B, is not used.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "rs/kernels/rs_lanes_avx2.h"
#include "rs/kernels/rs_lanes_avx512.h"

namespace rux {
namespace {

struct RsLanesGfniAvx2 : RsLanesAvx2 {
    __attribute__((target("avx2,gfni"), always_inline)) static inline V matrix(const uint8_t* p) noexcept {
        return _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    __attribute__((target("avx2,gfni"), always_inline)) static inline V affine(V a, V m) noexcept {
        return _mm256_gf2p8affine_epi64_epi8(a, m, 0);
    }
};

struct RsLanesGfniAvx512 : RsLanesAvx512 {
    __attribute__((target("avx512f,avx512bw,avx512vl,gfni"), always_inline)) static inline V matrix(
        const uint8_t* p) noexcept {
        return _mm512_maskz_broadcastq_epi64(static_cast<__mmask8>(0xFF),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    __attribute__((target("avx512f,avx512bw,avx512vl,gfni"), always_inline)) static inline V affine(V a,
                                                                                                V m) noexcept {
        return _mm512_gf2p8affine_epi64_epi8(a, m, 0);
    }
};

}  // namespace
}  // namespace rux
