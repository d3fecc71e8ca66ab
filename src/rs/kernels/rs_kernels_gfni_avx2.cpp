// The GFNI kernels of AVX2's width: every kernel body over RsLanesGfniAvx2.
#include "rs/kernels/rs_kernel_set.h"

#if RUXDI_RS_X86
#define RUX_KERNEL_TARGET __attribute__((target("avx2,gfni")))
#include "rs/kernels/rs_lanes_gfni.h"
#include "rs/kernels/rs_kernels_over.h"

namespace rux {
constinit const RsKernelSet kRsKernelsGfniAvx2 = RsKernelsOver<RsLanesGfniAvx2>::table("gfni_avx2");
}  // namespace rux
#endif
