// Syndrome kernels, AVX2 version (the bodies are rs_syndromes_simd.h over RsRow32Avx2).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
// Must precede the include, since the kernel bodies there carry this macro in their own
// definitions.
#define RUX_KERNEL_TARGET __attribute__((target("avx2")))
#include "rs/kernels/rs_syndromes_simd.h"

namespace rux {

RUX_KERNEL_TARGET bool rsWordRemainder_avx2(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                                           const RuxsGFContext_8u* f, uint8_t* rem) noexcept {
    // Only roots[0] and f->primitive shape the generator here, so each further root must be the
    // previous one times f->primitive.
    return rsWordRemainderSimd<RsRow32Avx2>(word, n, roots, d, rsFieldPoly(f), f->primitive, rem);
}

RUX_KERNEL_TARGET void rsRemainderSyndromes_avx2(const uint8_t* rem, int32_t d, const uint8_t* roots,
                                                const RsFastField& ff, uint8_t* s) noexcept {
    // Reads all d roots, one per byte lane; d above 32 would overrun the body's 32-byte arrays.
    rsRemainderSyndromesSimd<RsRow32Avx2>(rem, d, roots, ff.poly, s);
}

}  // namespace rux
#endif
