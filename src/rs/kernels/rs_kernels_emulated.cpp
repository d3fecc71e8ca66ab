// Every kernel body over the emulated lanes of 16, 32 and 64 lanes, with and without the
// affine instruction, for the tests: plain C++, so each body's logic runs on any machine,
// at widths and with instructions its processor lacks.
#define RUX_KERNEL_TARGET
#include "rs/kernels/rs_lanes_emulated.h"
#include "rs/kernels/rs_kernels_over.h"

namespace rux {
constinit const RsKernelSet kRsKernelsEmulated16 = RsKernelsOver<RsLanesEmulated<16>>::table("emulated16");
constinit const RsKernelSet kRsKernelsEmulated32 = RsKernelsOver<RsLanesEmulated<32>>::table("emulated32");
constinit const RsKernelSet kRsKernelsEmulated64 = RsKernelsOver<RsLanesEmulated<64>>::table("emulated64");
constinit const RsKernelSet kRsKernelsEmulatedAffine32 =
    RsKernelsOver<RsLanesEmulated<32, true>>::table("emulated_affine32");
constinit const RsKernelSet kRsKernelsEmulatedAffine64 =
    RsKernelsOver<RsLanesEmulated<64, true>>::table("emulated_affine64");
}  // namespace rux
