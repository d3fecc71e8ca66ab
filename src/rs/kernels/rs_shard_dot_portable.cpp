// Portable shard multiply-accumulate, eight bytes at a time. For each source the block's
// multiples by x^b (b < m) are formed once by shifts, with the field polynomial folded in
// where an element's top bit leaves; an output then adds the multiples that its
// coefficient's bits select, so a product costs one exclusive or per set bit, shared
// over eight columns.
#include <cstring>

#include "rs/kernels/rs_shard_dot.h"

namespace rux {

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

uint64_t load8(const uint8_t* p, int32_t bytes) noexcept {
    uint64_t w = 0;
    std::memcpy(&w, p, static_cast<size_t>(bytes));
    return w;
}

// a x in every byte of w, for elements of a field of degree m.
inline uint64_t timesX8(uint64_t w, int32_t m, uint64_t keep, uint64_t low) noexcept {
    return ((w << 1) & keep) ^ (((w >> (m - 1)) & kEveryByte) * low);
}

}  // namespace

void rsShardTables(const uint8_t* coef, int32_t count, RsFieldPoly fp, uint8_t* tables) noexcept {
    // lo(c) = c v = (c & 15) v + (16 (c >> 4)) v and hi(c) = c 16v likewise: four tables of
    // sixteen rows, each row the products of one nibble constant with v = 0 ... 15.
    uint8_t mult[4][16][16];
    for (int32_t u = 0; u < 16; ++u) {
        const uint8_t consts[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u << 4)};
        for (int32_t part = 0; part < 2; ++part) {
            // c x^b, b = 0 ... 7, for the constant of this part.
            uint8_t p[8];
            p[0] = static_cast<uint8_t>(consts[part] & fp.mask);
            for (int32_t b = 1; b < 8; ++b) p[b] = rsTimesX(p[b - 1], fp);
            for (int32_t v = 0; v < 16; ++v) {
                uint8_t lo = 0, hi = 0;
                for (int32_t b = 0; b < 4; ++b) {
                    if ((v >> b) & 1) {
                        lo = static_cast<uint8_t>(lo ^ p[b]);
                        hi = static_cast<uint8_t>(hi ^ p[b + 4]);
                    }
                }
                mult[part][u][v] = lo;       // constant times v
                mult[2 + part][u][v] = hi;   // constant times 16v
            }
        }
    }
    for (int32_t t = 0; t < count; ++t) {
        const uint32_t c = coef[t];
        uint8_t* out = tables + 32 * static_cast<size_t>(t);
        for (int32_t half = 0; half < 2; ++half) {
            uint64_t a[2], b[2];
            std::memcpy(a, mult[2 * half][c & 15u], 16);
            std::memcpy(b, mult[2 * half + 1][c >> 4], 16);
            a[0] ^= b[0];
            a[1] ^= b[1];
            std::memcpy(out + 16 * half, a, 16);
        }
    }
}

void rsShardMatrices(const uint8_t* coef, int32_t count, RsFieldPoly fp, uint8_t* tables) noexcept {
    for (int32_t t = 0; t < count; ++t) {
        uint8_t col[8];
        col[0] = static_cast<uint8_t>(coef[t] & fp.mask);
        for (int32_t b = 1; b < 8; ++b) col[b] = rsTimesX(col[b - 1], fp);
        uint8_t* out = tables + 32 * static_cast<size_t>(t);
        std::memset(out, 0, 32);
        for (int32_t i = 0; i < 8; ++i) {
            unsigned row = 0;
            for (int32_t b = 0; b < 8; ++b) row |= ((static_cast<unsigned>(col[b]) >> i) & 1u) << b;
            out[7 - i] = static_cast<uint8_t>(row);
        }
    }
}

void rsShardDot_portable(const RsDotJob& job, size_t offset, int32_t count, uint8_t* mask) noexcept {
    constexpr int32_t kWords = kRsDotPortableBlock / 8;
    const int32_t m = job.poly.m;
    const uint64_t keep = kEveryByte * (job.poly.mask & 0xFEu);
    const uint64_t low = job.poly.low;
    auto* vx = reinterpret_cast<uint64_t*>(job.scratch);  // 8 multiples x kWords
    uint64_t* acc = vx + 8 * kWords;                       // rows x kWords

    for (int32_t sub = 0; sub < count; sub += kRsDotPortableBlock) {
        const int32_t cols = count - sub < kRsDotPortableBlock ? count - sub : kRsDotPortableBlock;
        const int32_t words = (cols + 7) / 8;
        const size_t at = offset + static_cast<size_t>(sub);
        // The outputs start at zero, or at their added shard.
        for (int32_t r = 0; r < job.rows; ++r) {
            uint64_t* a = acc + r * kWords;
            if (r >= job.stored && job.init != nullptr) {
                const uint8_t* in = job.init[r - job.stored] + at;
                for (int32_t w = 0; w < words; ++w)
                    a[w] = load8(in + 8 * w, cols - 8 * w < 8 ? cols - 8 * w : 8);
            } else {
                for (int32_t w = 0; w < words; ++w) a[w] = 0;
            }
        }
        for (int32_t i = 0; i < job.srcs; ++i) {
            const uint8_t* s = job.src[i] + at;
            for (int32_t w = 0; w < words; ++w) vx[w] = load8(s + 8 * w, cols - 8 * w < 8 ? cols - 8 * w : 8);
            for (int32_t b = 1; b < m; ++b)
                for (int32_t w = 0; w < words; ++w)
                    vx[b * kWords + w] = timesX8(vx[(b - 1) * kWords + w], m, keep, low);
            const uint8_t* c = job.coef + i;
            for (int32_t r = 0; r < job.rows; ++r) {
                uint64_t* a = acc + r * kWords;
                for (uint32_t bits = c[static_cast<size_t>(r) * static_cast<size_t>(job.srcs)]; bits != 0;
                     bits &= bits - 1) {
                    const uint64_t* x = vx + __builtin_ctz(bits) * kWords;
                    for (int32_t w = 0; w < words; ++w) a[w] ^= x[w];
                }
            }
        }
        for (int32_t r = 0; r < job.rows; ++r) {
            const uint64_t* a = acc + r * kWords;
            if (r < job.stored) {
                std::memcpy(job.dst[r] + at, a, static_cast<size_t>(cols));
            } else {
                uint8_t* mk = mask + sub;
                const auto* ab = reinterpret_cast<const uint8_t*>(a);
                for (int32_t j = 0; j < cols; ++j) mk[j] = static_cast<uint8_t>(mk[j] | ab[j]);
            }
        }
    }
}

}  // namespace rux
