// The one place where a codec call's choice of kernels (RsFastField::isa, rs_isa.h) turns
// into a version of each stage. Work too small to pay for a SIMD version's tables stays
// with the portable one; everything else goes to the chosen instruction set. A new
// instruction set adds its case to each stage here and one file per stage beside it.
#include "rs/kernels/rs_kernels.h"
#include "rs/kernels/rs_shard_dot.h"

namespace rux {

namespace {

// Short dividends cost less with the portable division, whose tables are smaller than
// the SIMD versions' four slices.
constexpr int32_t kSimdMinDividend = 16;
// The SIMD divisions and syndromes keep a divisor's tail in one row of 32 elements.
constexpr int32_t kSimdMaxDivisor = 32;
// A few syndromes cost less one by one than a pass over every bit of a row.
constexpr int32_t kSimdMinSyndromes = 8;
// Fields of fewer than 64 elements have too few points to fill the SIMD root search's
// vectors more than once.
constexpr int32_t kSimdMinPoints = 63;
// A few indices cost less one by one than a pass of 32 lanes.
constexpr int32_t kSimdMinIndices = 8;

}  // namespace

void rsRemainder([[maybe_unused]] RsIsa isa, const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                 int32_t count, uint8_t* rem) noexcept {
    if (count >= kSimdMinDividend && d <= kSimdMaxDivisor) {
#if RUXDI_RS_X86
        switch (isa) {
            case RsIsa::Avx2: return rsRemainder_avx2(g, d, fp, head, count, rem);
            case RsIsa::Ssse3: return rsRemainder_ssse3(g, d, fp, head, count, rem);
            case RsIsa::Portable: break;
        }
#endif
    }
    rsRemainder_portable(g, d, fp, head, count, rem);
}

bool rsWordRemainder([[maybe_unused]] RsIsa isa, const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                     const RuxsGFContext_8u* f, uint8_t* rem) noexcept {
    if (n - d >= kSimdMinDividend && d <= kSimdMaxDivisor) {
#if RUXDI_RS_X86
        switch (isa) {
            case RsIsa::Avx2: return rsWordRemainder_avx2(word, n, roots, d, f, rem);
            case RsIsa::Ssse3: return rsWordRemainder_ssse3(word, n, roots, d, f, rem);
            case RsIsa::Portable: break;
        }
#endif
    }
    return rsWordRemainder_portable(word, n, roots, d, f, rem);
}

void rsRemainderSyndromes(const uint8_t* rem, int32_t d, const uint8_t* roots, const RsFastField& ff,
                          uint8_t* s) noexcept {
    if (d >= kSimdMinSyndromes && d <= kSimdMaxDivisor) {
#if RUXDI_RS_X86
        switch (ff.isa) {
            case RsIsa::Avx2: return rsRemainderSyndromes_avx2(rem, d, roots, ff, s);
            case RsIsa::Ssse3: return rsRemainderSyndromes_ssse3(rem, d, roots, ff, s);
            case RsIsa::Portable: break;
        }
#endif
    }
    rsRemainderSyndromes_portable(rem, d, roots, ff, s);
}

int32_t rsRootSearch(const uint8_t* lam, int32_t degree, const RsFastField& ff,
                     uint8_t* indices) noexcept {
    // A locator of degree 1 has its root in closed form (portable version).
    if (ff.q1 >= kSimdMinPoints && degree > 1) {
#if RUXDI_RS_X86
        switch (ff.isa) {
            case RsIsa::Avx2: return rsRootSearch_avx2(lam, degree, ff, indices);
            case RsIsa::Ssse3: return rsRootSearch_ssse3(lam, degree, ff, indices);
            case RsIsa::Portable: break;
        }
#endif
    }
    return rsRootSearch_portable(lam, degree, ff, indices);
}

int32_t rsErrorValues(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                      int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                      const RsFastField& ff, uint8_t* values) noexcept {
    if (count >= kSimdMinIndices) {
#if RUXDI_RS_X86
        switch (ff.isa) {
            case RsIsa::Avx2:
                return rsErrorValues_avx2(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
            case RsIsa::Ssse3:
                return rsErrorValues_ssse3(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
            case RsIsa::Portable: break;
        }
#endif
    }
    return rsErrorValues_portable(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
}

// The shard multiply-accumulate runs a SIMD version whenever the caller built its tables.
void rsShardDot(const RsDotJob& job, size_t offset, int32_t count, uint8_t* mask) noexcept {
    if (job.tables != nullptr) {
#if RUXDI_RS_X86
        switch (job.isa) {
            case RsIsa::Avx2: return rsShardDot_avx2(job, offset, count, mask);
            case RsIsa::Ssse3: return rsShardDot_ssse3(job, offset, count, mask);
            case RsIsa::Portable: break;
        }
#endif
    }
    rsShardDot_portable(job, offset, count, mask);
}

}  // namespace rux
