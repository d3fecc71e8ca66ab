// The kernels of one instruction set as a table: every stage that has SIMD versions, in
// the signatures of the portable ones (rs_kernels.h, rs_shard_dot.h). rs_dispatch.cpp
// alone chooses between the tables; the tests run every table the test machine can run
// against the portable one.
//
// Each SIMD table is built from one lane type by rs_kernels_over.h in one instantiation
// file per instruction set, rs_kernels_<isa>.cpp. The SIMD division and syndromes take
// d <= 32; the other stages take what the portable versions take.
#pragma once

#include "rs/kernels/rs_kernels.h"
#include "rs/kernels/rs_shard_dot.h"

namespace rux {

struct RsKernelSet {
    const char* name;
    decltype(&rsRemainder_portable) remainder;
    decltype(&rsWordRemainder_portable) wordRemainder;
    decltype(&rsRemainderSyndromes_portable) remainderSyndromes;
    decltype(&rsRootSearch_portable) rootSearch;
    decltype(&rsErrorValues_portable) errorValues;
    decltype(&rsMulLow_portable) mulLow;
    decltype(&rsMassey_portable) massey;
    decltype(&rsEuclid_portable) euclid;
    decltype(&rsShardDot_portable) shardDot;  // needs the job's tables, built by shardTables
    decltype(&rsShardTables) shardTables;     // null for the portable versions
};

extern const RsKernelSet kRsKernelsPortable;
#if RUXDI_RS_X86
extern const RsKernelSet kRsKernelsSsse3;
extern const RsKernelSet kRsKernelsAvx2;
extern const RsKernelSet kRsKernelsAvx512;
extern const RsKernelSet kRsKernelsGfniAvx2;
extern const RsKernelSet kRsKernelsGfniAvx512;
#endif
#if RUXDI_RS_ARM64
extern const RsKernelSet kRsKernelsNeon;
#endif
// Every kernel body over RsLanesEmulated<16>, <32> and <64> (rs_lanes_emulated.h), and
// over its affine variants of 32 and 64 lanes: in the kernel test library only, never in
// the shipped one.
extern const RsKernelSet kRsKernelsEmulated16;
extern const RsKernelSet kRsKernelsEmulated32;
extern const RsKernelSet kRsKernelsEmulated64;
extern const RsKernelSet kRsKernelsEmulatedAffine32;
extern const RsKernelSet kRsKernelsEmulatedAffine64;

}  // namespace rux
