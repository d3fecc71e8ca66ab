// The multiply-accumulate stage of the shard functions: several outputs, each the sum of
// the products of several source shards with their coefficients, over a range of columns,
// every source vector loaded once for a group of outputs. Outputs are either stored into
// shards or, for checks, ORed together into a mask of the columns where any is not zero.
//
// The SIMD versions look up products in nibble tables, 32 bytes per coefficient (lo[v] =
// c v, hi[v] = c 16v for v < 16), or multiply by 8x8 bit matrices with an affine
// instruction, which the caller builds once per call (rsBuildShardTables). The portable
// version needs only the coefficients and the field polynomial: it forms each source's
// multiples by x, x^2, ... x^(m-1) eight bytes at a time and adds those that a
// coefficient's bits select.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rs/kernels/rs_fast_field.h"

namespace rux {

// Columns the portable version handles per step: its scratch holds kRsDotPortableBlock
// bytes per output and per multiple of a source.
inline constexpr int32_t kRsDotPortableBlock = 128;

// Bytes of portable scratch for `rows` outputs.
inline constexpr int32_t rsDotScratchSize(int32_t rows) noexcept {
    return (rows + 16) * kRsDotPortableBlock;
}

struct RsDotJob {
    int32_t rows;                 // outputs, 1 ... 255
    int32_t stored;               // outputs 0 ... stored-1 are stored, the rest ORed into the mask
    int32_t srcs;                 // sources, 1 ... 255
    const uint8_t* const* src;    // srcs shards, read
    uint8_t* const* dst;          // stored shards, written (not read)
    const uint8_t* const* init;   // null, or rows - stored shards added to the ORed outputs
    const uint8_t* coef;          // rows x srcs coefficients, output by output
    const uint8_t* tables;        // their nibble tables, 32-byte aligned; null: portable version
    RsFieldPoly poly;             // the field, for the portable version
    RsIsa isa;                    // the version to run when there are tables
    uint8_t* scratch;             // rsDotScratchSize(rows) bytes, 32-byte aligned
};

// For the columns offset ... offset + count - 1 (count >= 1) and every output r:
// v_r = (init ? init[r - stored] : 0) + sum_i coef[r][i] src[i], column by column; outputs
// below `stored` go to dst[r], the others' columns are ORed into mask[0 ... count-1].
void rsShardDot_portable(const RsDotJob& job, size_t offset, int32_t count, uint8_t* mask) noexcept;
// The version chosen for the job (rs_dispatch.cpp): a SIMD one when the job has tables.
void rsShardDot(const RsDotJob& job, size_t offset, int32_t count, uint8_t* mask) noexcept;

// What a shard call over stripes of len columns runs, chosen once per call
// (rs_dispatch.cpp): the call's instruction set for the per-codeword stages, whether a
// stripe this short is coded one codeword at a time (encode and check; a rebuild has no
// such path), and the multiply-accumulate's version, whose nibble tables the caller then
// builds (rsPlanJob) unless it is the portable one.
struct RsShardKernels {
    RsIsa isa;
    bool byCodeword;
    RsIsa dot;
};
RsShardKernels rsShardKernels(int32_t len) noexcept;

// The nibble tables of coef[0 ... count-1], 32 bytes each, into tables.
void rsShardTables(const uint8_t* coef, int32_t count, RsFieldPoly fp, uint8_t* tables) noexcept;
// The same coefficients as 8x8 bit matrices for an affine instruction (rs_lanes.h), each in
// the first 8 bytes of its 32 (the rest zero): byte 7 - i of c's matrix has bit b set when
// bit i of c x^b is set, so that the matrix times an element v is c v.
void rsShardMatrices(const uint8_t* coef, int32_t count, RsFieldPoly fp, uint8_t* tables) noexcept;

// Builds the tables of coef[0 ... count-1] in the format of the multiply-accumulate version
// isa (rs_dispatch.cpp); false, building nothing, for the portable version, which needs
// none.
bool rsBuildShardTables(RsIsa isa, const uint8_t* coef, int32_t count, RsFieldPoly fp, uint8_t* tables) noexcept;

}  // namespace rux
