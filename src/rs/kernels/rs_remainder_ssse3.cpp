// Remainder of a division by a monic divisor of degree d <= 32, SSSE3 version (the body is
// rs_remainder_simd.h; the remainder lives in RsRow32Ssse3).
#include "rs/kernels/rs_kernels.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("ssse3")))
#include "rs/kernels/rs_remainder_simd.h"

namespace rux {

RUX_KERNEL_TARGET void rsRemainder_ssse3(const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                                       int32_t count, uint8_t* rem) noexcept {
    rsRemainderSimd<RsRow32Ssse3>(g, d, fp, head, count, rem);
}

}  // namespace rux
#endif
