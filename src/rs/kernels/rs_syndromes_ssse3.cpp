// Syndromes of a received word by division, SSSE3 version (see rs_syndromes_simd.h).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#include "rs/kernels/rs_syndromes_simd.h"

namespace rux {

__attribute__((target("ssse3"))) void rsWordSyndromes_ssse3(const uint8_t* word, int32_t n,
                                                           const uint8_t* roots, int32_t d,
                                                           const RsFastField& ff,
                                                           uint8_t* s) noexcept {
    rsWordSyndromesSimd<rsRemainder_ssse3, RsLanes16>(word, n, roots, d, ff, s);
}

}  // namespace rux
#endif
