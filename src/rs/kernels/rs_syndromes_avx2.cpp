// Syndromes of a received word by division, AVX2 version, the division in one
// 32-byte register (see rs_syndromes_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#include "rs/kernels/rs_lanes_avx2.h"
#include "rs/kernels/rs_syndromes_simd.h"

namespace rux {

__attribute__((target("avx2"))) void rsWordSyndromes_avx2(const uint8_t* word, int32_t n,
                                                           const uint8_t* roots, int32_t d,
                                                           const RsFastField& ff,
                                                           uint8_t* s) noexcept {
    rsWordSyndromesSimd<rsRemainder_avx2, RsLanes32>(word, n, roots, d, ff, s);
}

}  // namespace rux
#endif
