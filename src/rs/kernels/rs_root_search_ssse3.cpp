// Root search of a locator, SSSE3 version: 16 points per step (see rs_root_search_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#include <immintrin.h>

#include "rs/kernels/rs_root_search_simd.h"

namespace rux {

__attribute__((target("ssse3"))) int32_t rsRootSearch_ssse3(const uint8_t* lam, int32_t degree,
                                                            const RsFastField& ff,
                                                            uint8_t* indices) noexcept {
    if (degree > kRsSimdSearchMaxTerms) return rsRootSearch_portable(lam, degree, ff, indices);
    constexpr int32_t W = 16;
    alignas(16) uint8_t values[kRsSimdSearchMaxTerms * W];
    alignas(16) uint8_t tables[kRsSimdSearchMaxTerms * 32];
    const int32_t terms = rsSearchSetUp(lam, degree, ff, W, values, tables);
    const int32_t q1 = ff.q1;
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    const __m128i constant = _mm_set1_epi8(static_cast<char>(lam[0]));
    int32_t found = 0;
    for (int32_t j = 1; j <= q1 && found < degree; j += W) {
        __m128i sum = constant;
        for (int32_t t = 0; t < terms; ++t) {
            __m128i* v = reinterpret_cast<__m128i*>(values + t * W);
            const __m128i x = _mm_load_si128(v);
            sum = _mm_xor_si128(sum, x);
            const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(tables + t * 32));
            const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(tables + t * 32 + 16));
            const __m128i next = _mm_xor_si128(
                _mm_shuffle_epi8(lo, _mm_and_si128(x, nibble)),
                _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
            _mm_store_si128(v, next);
        }
        const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sum, zero)));
        found = rsSearchRecord(mask, j, q1, degree, found, indices);
    }
    return found;
}

}  // namespace rux
#endif
