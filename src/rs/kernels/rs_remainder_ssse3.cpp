// Remainder of a division by a monic divisor of degree d <= 32, SSSE3 version, four
// symbols per step (see rs_divide_simd.h). The remainder lives in two 16-byte registers.
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#include <immintrin.h>

#include <cstring>

#include "rs/kernels/rs_simd.h"

namespace rux {

namespace {

__attribute__((target("ssse3"))) inline __m128i sliceHalf(const RsSliceTables& t, int32_t s,
                                                          uint32_t c, int32_t half) noexcept {
    return _mm_xor_si128(
        _mm_load_si128(reinterpret_cast<const __m128i*>(t.lo[s][c & 15] + 16 * half)),
        _mm_load_si128(reinterpret_cast<const __m128i*>(t.hi[s][c >> 4] + 16 * half)));
}

}  // namespace

__attribute__((target("ssse3"))) void rsRemainder_ssse3(const uint8_t* g, int32_t d,
                                                        const RsFastField& ff, const uint8_t* head,
                                                        int32_t count, uint8_t* rem) noexcept {
    if (d > 32) return rsRemainder_portable(g, d, ff, head, count, rem);
    RsSliceTables t;
    rsBuildSliceTables(t, g, d, ff);
    __m128i r0 = _mm_setzero_si128();  // coefficients of x^(d-1) ... x^(d-16)
    __m128i r1 = _mm_setzero_si128();  // the next 16
    int32_t i = 0;
    for (; i < count % 4; ++i) {
        const uint32_t c = (static_cast<uint32_t>(_mm_cvtsi128_si32(r0)) ^ head[i]) & 0xFFu;
        const __m128i up0 = _mm_alignr_epi8(r1, r0, 1);
        r1 = _mm_xor_si128(_mm_srli_si128(r1, 1), sliceHalf(t, 3, c, 1));
        r0 = _mm_xor_si128(up0, sliceHalf(t, 3, c, 0));
    }
    for (; i < count; i += 4) {
        uint32_t in;
        std::memcpy(&in, head + i, 4);
        const uint32_t c = static_cast<uint32_t>(_mm_cvtsi128_si32(r0)) ^ in;
        const uint32_t c0 = c & 0xFFu, c1 = (c >> 8) & 0xFFu, c2 = (c >> 16) & 0xFFu, c3 = c >> 24;
        const __m128i up0 = _mm_alignr_epi8(r1, r0, 4);
        const __m128i up1 = _mm_srli_si128(r1, 4);
        r0 = _mm_xor_si128(_mm_xor_si128(up0, _mm_xor_si128(sliceHalf(t, 0, c0, 0), sliceHalf(t, 1, c1, 0))),
                           _mm_xor_si128(sliceHalf(t, 2, c2, 0), sliceHalf(t, 3, c3, 0)));
        r1 = _mm_xor_si128(_mm_xor_si128(up1, _mm_xor_si128(sliceHalf(t, 0, c0, 1), sliceHalf(t, 1, c1, 1))),
                           _mm_xor_si128(sliceHalf(t, 2, c2, 1), sliceHalf(t, 3, c3, 1)));
    }
    alignas(16) uint8_t out[32];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), r0);
    _mm_store_si128(reinterpret_cast<__m128i*>(out + 16), r1);
    std::memcpy(rem, out, static_cast<size_t>(d));
}

}  // namespace rux
#endif
