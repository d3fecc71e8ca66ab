// Remainder of a division by a monic divisor of degree d <= 32, AVX2 version, four
// symbols per step (see rs_divide_simd.h). The remainder lives in one register (16 bytes
// when d <= 16).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#include <immintrin.h>

#include <cstring>

#include "rs/kernels/rs_simd.h"

namespace rux {

namespace {

__attribute__((target("avx2"))) inline __m256i sliceRow(const RsSliceTables& t, int32_t s,
                                                        uint32_t c) noexcept {
    return _mm256_xor_si256(_mm256_load_si256(reinterpret_cast<const __m256i*>(t.lo[s][c & 15])),
                            _mm256_load_si256(reinterpret_cast<const __m256i*>(t.hi[s][c >> 4])));
}

// The slice tables with whole rows in one register (rsBuildSliceTables builds them in
// 16-byte halves).
__attribute__((target("avx2"))) void buildSliceTables(RsSliceTables& t, const uint8_t* g, int32_t d,
                                                      const RsFastField& ff) noexcept {
    alignas(32) uint8_t p[4][32];
    rsSlicePolys(p, g, d, ff);
    RsBasisTables basis;
    rsBuildBasisTables(basis, ff);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    for (int32_t s = 0; s < 4; ++s) {
        const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(p[s]));
        const __m256i vlo = _mm256_and_si256(v, nibble);
        const __m256i vhi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
        // Rows of the basis elements 2^b, then every row as the sum of its bits' rows.
        for (int32_t half = 0; half < 2; ++half) {
            __m256i rows[16];
            rows[0] = _mm256_setzero_si256();
            for (int32_t b = 0; b < 4; ++b) {
                const int32_t bit = b + 4 * half;
                const __m256i lo = _mm256_broadcastsi128_si256(
                    _mm_load_si128(reinterpret_cast<const __m128i*>(basis.lo[bit])));
                const __m256i hi = _mm256_broadcastsi128_si256(
                    _mm_load_si128(reinterpret_cast<const __m128i*>(basis.hi[bit])));
                rows[1 << b] = _mm256_xor_si256(_mm256_shuffle_epi8(lo, vlo), _mm256_shuffle_epi8(hi, vhi));
            }
            for (int32_t c = 3; c < 16; ++c) {
                const int32_t low = c & -c;
                if (low != c) rows[c] = _mm256_xor_si256(rows[c - low], rows[low]);
            }
            for (int32_t c = 0; c < 16; ++c)
                _mm256_store_si256(reinterpret_cast<__m256i*>(half == 0 ? t.lo[s][c] : t.hi[s][c]), rows[c]);
        }
    }
}

}  // namespace

__attribute__((target("avx2"))) void rsRemainder_avx2(const uint8_t* g, int32_t d,
                                                      const RsFastField& ff, const uint8_t* head,
                                                      int32_t count, uint8_t* rem) noexcept {
    if (d > 32) return rsRemainder_portable(g, d, ff, head, count, rem);
    RsSliceTables t;
    buildSliceTables(t, g, d, ff);
    __m256i r = _mm256_setzero_si256();
    int32_t i = 0;
    // Single steps until the rest is a multiple of four.
    for (; i < count % 4; ++i) {
        const uint32_t c = (static_cast<uint32_t>(_mm256_cvtsi256_si32(r)) ^ head[i]) & 0xFFu;
        const __m256i up = _mm256_alignr_epi8(_mm256_permute2x128_si256(r, r, 0x81), r, 1);
        r = _mm256_xor_si256(up, sliceRow(t, 3, c));
    }
    for (; i < count; i += 4) {
        uint32_t in;
        std::memcpy(&in, head + i, 4);
        const uint32_t c = static_cast<uint32_t>(_mm256_cvtsi256_si32(r)) ^ in;
        const __m256i up = _mm256_alignr_epi8(_mm256_permute2x128_si256(r, r, 0x81), r, 4);
        const __m256i a = _mm256_xor_si256(sliceRow(t, 0, c & 0xFFu), sliceRow(t, 1, (c >> 8) & 0xFFu));
        const __m256i b = _mm256_xor_si256(sliceRow(t, 2, (c >> 16) & 0xFFu), sliceRow(t, 3, c >> 24));
        r = _mm256_xor_si256(up, _mm256_xor_si256(a, b));
    }
    alignas(32) uint8_t out[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(out), r);
    std::memcpy(rem, out, static_cast<size_t>(d));
}

}  // namespace rux
#endif
