// Root search of a locator, AVX2 version: 32 points per step (see rs_root_search_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#include <immintrin.h>

#include "rs/kernels/rs_root_search_simd.h"

namespace rux {

__attribute__((target("avx2"))) int32_t rsRootSearch_avx2(const uint8_t* lam, int32_t degree,
                                                          const RsFastField& ff,
                                                          uint8_t* indices) noexcept {
    if (degree > kRsSimdSearchMaxTerms) return rsRootSearch_portable(lam, degree, ff, indices);
    constexpr int32_t W = 32;
    alignas(32) uint8_t values[kRsSimdSearchMaxTerms * W];
    alignas(32) uint8_t tables[kRsSimdSearchMaxTerms * 32];
    const int32_t terms = rsSearchSetUp(lam, degree, ff, W, values, tables);
    const int32_t q1 = ff.q1;
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i constant = _mm256_set1_epi8(static_cast<char>(lam[0]));
    int32_t found = 0;
    for (int32_t j = 1; j <= q1 && found < degree; j += W) {
        __m256i sum = constant;
        for (int32_t t = 0; t < terms; ++t) {
            __m256i* v = reinterpret_cast<__m256i*>(values + t * W);
            const __m256i x = _mm256_load_si256(v);
            sum = _mm256_xor_si256(sum, x);
            const __m256i lo = _mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(tables + t * 32)));
            const __m256i hi = _mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(tables + t * 32 + 16)));
            const __m256i next = _mm256_xor_si256(
                _mm256_shuffle_epi8(lo, _mm256_and_si256(x, nibble)),
                _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
            _mm256_store_si256(v, next);
        }
        const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(sum, zero)));
        found = rsSearchRecord(mask, j, q1, degree, found, indices);
    }
    return found;
}

}  // namespace rux
#endif
