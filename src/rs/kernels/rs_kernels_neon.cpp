// The NEON kernels: every kernel body over RsLanesNeon. Advanced SIMD belongs to the
// AArch64 baseline that every aarch64 compiler targets, so no target attribute is needed;
// the run-time choice still asks the system for it (rs_isa.h).
#include "rs/kernels/rs_kernel_set.h"

#if RUXDI_RS_ARM64
#define RUX_KERNEL_TARGET
#include "rs/kernels/rs_lanes_neon.h"
#include "rs/kernels/rs_kernels_over.h"

namespace rux {
constinit const RsKernelSet kRsKernelsNeon = RsKernelsOver<RsLanesNeon>::table("neon");
}  // namespace rux
#endif
