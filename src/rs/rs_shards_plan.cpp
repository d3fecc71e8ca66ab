// Shared parts of the shard functions (rs_shards.h).
#include <cstring>

#include "rs/rs_shards.h"

#include "rs/kernels/rs_kernels.h"

namespace rux {

RsShardLayout rsShardLayout(uint8_t* buffer, int32_t rows, int32_t cols) noexcept {
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    uint8_t* base = buffer + ((32 - (start & 31u)) & 31u);
    const auto cells = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    RsShardLayout l{};
    l.tables = base;
    l.scratch = l.tables + 32 * cells;
    l.coef = l.scratch + rsDotScratchSize(rows);
    l.mask = l.coef + cells;
    return l;
}

bool rsShardsAreElements(const RuxsGFContext_8u* f, const uint8_t* const* shards, int32_t count,
                         int32_t len, const uint8_t* skip) noexcept {
    if (f->m >= 8) return true;
    for (int32_t i = 0; i < count; ++i)
        if ((skip == nullptr || skip[i] == 0) && !gfAllElements(f, shards[i], len)) return false;
    return true;
}

void rsParityMatrix(const uint8_t* g, int32_t d, int32_t k, const RuxsGFContext_8u* f,
                    uint8_t* coef) noexcept {
    // r = x^(n-1-i) mod g, from x^d mod g = g - x^d for i = k - 1 down, times x each step:
    // r shifted up, plus top g for its old coefficient top of x^(d-1). top g is the sum of
    // g alpha^b over the bits b of top, with alpha the element x, whose multiples px[b]
    // of g are formed once.
    const auto ud = static_cast<size_t>(d);
    const RsFieldPoly fp = rsFieldPoly(f);
    uint8_t px[8][kRsMaxLength];
    std::memcpy(px[0], g, ud);
    for (int32_t b = 1; b < fp.m; ++b)
        for (size_t j = 0; j < ud; ++j) px[b][j] = rsTimesX(px[b - 1][j], fp);
    uint8_t r[kRsMaxLength];
    std::memcpy(r, g, ud);
    for (int32_t i = k - 1;; --i) {
        for (size_t t = 0; t < ud; ++t) coef[t * static_cast<size_t>(k) + static_cast<size_t>(i)] = r[ud - 1 - t];
        if (i == 0) break;
        const unsigned top = r[ud - 1];
        std::memmove(r + 1, r, ud - 1);
        r[0] = 0;
        for (unsigned bits = top; bits != 0; bits &= bits - 1) {
            const uint8_t* p = px[__builtin_ctz(bits)];
            for (size_t j = 0; j < ud; ++j) r[j] = static_cast<uint8_t>(r[j] ^ p[j]);
        }
    }
}

RsDotJob rsPlanJob(const RsShardLayout& l, int32_t rows, int32_t stored, int32_t srcs,
                   const RuxsGFContext_8u* f, RsIsa isa) noexcept {
    RsDotJob job{};
    job.rows = rows;
    job.stored = stored;
    job.srcs = srcs;
    job.coef = l.coef;
    job.poly = rsFieldPoly(f);
    job.isa = isa;
    job.scratch = l.scratch;
    if (rsBuildShardTables(isa, l.coef, rows * srcs, job.poly, l.tables)) job.tables = l.tables;
    return job;
}

void RsBadColumns::record(const uint8_t* flags, int32_t offset, int32_t cols) noexcept {
    for (int32_t j = 0; j < cols; j += 8) {
        const int32_t take = cols - j < 8 ? cols - j : 8;
        uint64_t w = 0;
        std::memcpy(&w, flags + j, static_cast<size_t>(take));
        // One bit per non-zero byte, byte b giving bit b.
        w |= w >> 4;
        w |= w >> 2;
        w |= w >> 1;
        w &= 0x0101010101010101ull;
        const auto bits = static_cast<uint32_t>((w * 0x0102040810204080ull) >> 56);
        if (map != nullptr) map[(offset + j) / 8] = static_cast<uint8_t>(bits);
        if (bits != 0) {
            if (first < 0) first = offset + j + __builtin_ctz(bits);
            // The set bits of one byte, without the runtime library's population count.
            uint32_t c = bits - ((bits >> 1) & 0x55u);
            c = (c & 0x33u) + ((c >> 2) & 0x33u);
            count += static_cast<int32_t>((c + (c >> 4)) & 0x0Fu);
        }
    }
}

void rsRunShardJob(const RsDotJob& job, int32_t len, uint8_t* mask, RsBadColumns& bad) noexcept {
    const bool checks = job.rows > job.stored;
    for (int32_t off = 0; off < len; off += kRsShardBlock) {
        const int32_t cols = len - off < kRsShardBlock ? len - off : kRsShardBlock;
        if (checks) std::memset(mask, 0, static_cast<size_t>(cols));
        rsShardDot(job, static_cast<size_t>(off), cols, mask);
        if (checks) bad.record(mask, off, cols);
    }
}

void rsCheckStripe(const uint8_t* const* shards, int32_t len, const RuxsRSDecodeContext_8u* ctx,
                   uint8_t* buffer, RsBadColumns& bad) noexcept {
    const int32_t n = ctx->n;
    const int32_t k = ctx->k;
    const int32_t d = n - k;
    const RsShardKernels kernels = rsShardKernels(len);
    const RsShardLayout l = rsShardLayout(buffer, d, k);

    if (kernels.byCodeword) {
        // Column by column: the word's remainder by the generator.
        uint8_t word[kRsMaxLength];
        uint8_t rem[kRsMaxLength];
        for (int32_t j = 0; j < len; ++j) {
            for (int32_t p = 0; p < n; ++p) word[p] = shards[p][j];
            l.mask[j] = rsWordRemainder(kernels.isa, word, n, ctx->roots, d, ctx->field, rem) ? 1 : 0;
        }
        bad.record(l.mask, 0, len);
        return;
    }

    uint8_t g[kRsMaxLength + 1];
    rsGeneratorOfRoots(ctx->roots, d, ctx->field, g);
    rsParityMatrix(g, d, k, ctx->field, l.coef);
    RsDotJob job = rsPlanJob(l, d, 0, k, ctx->field, kernels.dot);
    job.src = shards;
    job.init = shards + k;
    rsRunShardJob(job, len, l.mask, bad);
}

}  // namespace rux
