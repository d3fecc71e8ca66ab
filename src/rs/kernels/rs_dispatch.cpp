// The one place where a codec call's choice of instruction set (rs_isa.h, made once per
// call) turns into a version of each stage: the kernel table of that instruction set
// (rs_kernel_set.h) where the work pays for a SIMD version's tables, the portable version
// otherwise. Every size threshold is here. A new instruction set adds its table to
// simdKernels and nothing else here.
#include "rs/kernels/rs_kernel_set.h"

namespace rux {

constinit const RsKernelSet kRsKernelsPortable = {
    "portable",           rsRemainder_portable,   rsWordRemainder_portable, rsRemainderSyndromes_portable,
    rsRootSearch_portable, rsErrorValues_portable, rsMulLow_portable, rsMassey_portable, rsEuclid_portable, rsShardDot_portable, nullptr};

namespace {

// Short dividends cost less with the portable division, whose tables are smaller than
// the SIMD versions' sixteen slices.
constexpr int32_t kSimdMinDividend = 16;
// The SIMD divisions and syndromes keep a divisor's tail in one row of 32 elements.
constexpr int32_t kSimdMaxDivisor = 32;
// A few syndromes cost less one by one than a pass over every bit of a row.
constexpr int32_t kSimdMinSyndromes = 8;
// Fields of fewer than 64 elements have too few points to fill the SIMD root search's
// vectors more than once.
constexpr int32_t kSimdMinPoints = 63;
// A short key equation costs less in the logarithm domain than the SIMD version's tables.
constexpr int32_t kSimdMinKeyEquation = 8;
// The SIMD key equation keeps each polynomial in one row of 32 elements.
constexpr int32_t kSimdMaxKeyEquation = 32;
// The SIMD synthesis takes a time per step that hardly depends on the locator, the
// portable one a time that follows the locator's degree, at most (n - k) / 2 without
// erasures: from n - k = 16 on the SIMD steps are faster with every number of errors
// (RS(64,48): 4 % with 4 errors, 13 % with 8); below 16 it depends on the number of
// errors (RS(64,52): slower with 3, faster with 6), and at 8 the portable steps are
// faster.
constexpr int32_t kSimdMinMassey = 16;
// A product with a factor of degree below 8 costs less in the logarithm domain than the
// SIMD version's tables.
constexpr int32_t kSimdMinFactor = 8;
// A few indices cost less one by one than a pass over a vector of them.
constexpr int32_t kSimdMinIndices = 8;
// Below this many columns a stripe is coded one codeword at a time: the per-call matrix
// and its tables would cost more than they save; a rebuild, which has no such path, runs
// the portable multiply-accumulate, which needs no tables.
constexpr int32_t kShardMinColumns = 16;

// The SIMD kernels of the instruction set, or null for the portable path.
const RsKernelSet* simdKernels(RsIsa isa) noexcept {
    switch (isa) {
#if RUXDI_RS_X86
        case RsIsa::GfniAvx512: return &kRsKernelsGfniAvx512;
        case RsIsa::Avx512: return &kRsKernelsAvx512;
        case RsIsa::GfniAvx2: return &kRsKernelsGfniAvx2;
        case RsIsa::Avx2: return &kRsKernelsAvx2;
        case RsIsa::Ssse3: return &kRsKernelsSsse3;
#endif
#if RUXDI_RS_ARM64
        case RsIsa::Neon: return &kRsKernelsNeon;
#endif
        default: return nullptr;
    }
}

}  // namespace

void rsRemainder(RsIsa isa, const uint8_t* g, int32_t d, RsFieldPoly fp, const uint8_t* head,
                 int32_t count, uint8_t* rem) noexcept {
    const RsKernelSet* k = simdKernels(isa);
    if (k != nullptr && count >= kSimdMinDividend && d <= kSimdMaxDivisor) return k->remainder(g, d, fp, head, count, rem);
    rsRemainder_portable(g, d, fp, head, count, rem);
}

bool rsWordRemainder(RsIsa isa, const uint8_t* word, int32_t n, const uint8_t* roots, int32_t d,
                     const RuxsGFContext_8u* f, uint8_t* rem) noexcept {
    const RsKernelSet* k = simdKernels(isa);
    if (k != nullptr && n - d >= kSimdMinDividend && d <= kSimdMaxDivisor) return k->wordRemainder(word, n, roots, d, f, rem);
    return rsWordRemainder_portable(word, n, roots, d, f, rem);
}

void rsRemainderSyndromes(const uint8_t* rem, int32_t d, const uint8_t* roots, const RsFastField& ff,
                          uint8_t* s) noexcept {
    const RsKernelSet* k = simdKernels(ff.isa);
    if (k != nullptr && d >= kSimdMinSyndromes && d <= kSimdMaxDivisor) return k->remainderSyndromes(rem, d, roots, ff, s);
    rsRemainderSyndromes_portable(rem, d, roots, ff, s);
}

int32_t rsRootSearch(const uint8_t* lam, int32_t degree, const RsFastField& ff, uint8_t* indices) noexcept {
    // A locator of degree 1 has its root in closed form (portable version).
    const RsKernelSet* k = simdKernels(ff.isa);
    if (k != nullptr && ff.q1 >= kSimdMinPoints && degree > 1) return k->rootSearch(lam, degree, ff, indices);
    return rsRootSearch_portable(lam, degree, ff, indices);
}

int32_t rsErrorValues(const uint8_t* derivative, int32_t dDeg, const uint8_t* evaluator,
                      int32_t oDeg, const uint8_t* indices, int32_t count, int32_t c,
                      const RsFastField& ff, uint8_t* values) noexcept {
    const RsKernelSet* k = simdKernels(ff.isa);
    if (k != nullptr && count >= kSimdMinIndices)
        return k->errorValues(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
    return rsErrorValues_portable(derivative, dDeg, evaluator, oDeg, indices, count, c, ff, values);
}

void rsMulLow(const uint8_t* p, int32_t dp, const uint8_t* g, int32_t e, int32_t limit, const RsFastField& ff,
              uint8_t* out) noexcept {
    const RsKernelSet* k = simdKernels(ff.isa);
    if (k != nullptr && e >= kSimdMinFactor && limit <= kSimdMaxKeyEquation) return k->mulLow(p, dp, g, e, limit, ff, out);
    rsMulLow_portable(p, dp, g, e, limit, ff, out);
}

bool rsMassey(const uint8_t* s, int32_t sDeg, int32_t d, uint8_t* lambda, int32_t* lambdaDeg,
              uint8_t* omega, int32_t* omegaDeg, const RsFastField& ff) noexcept {
    const RsKernelSet* k = simdKernels(ff.isa);
    if (k != nullptr && d >= kSimdMinMassey && d <= kSimdMaxKeyEquation)
        return k->massey(s, sDeg, d, lambda, lambdaDeg, omega, omegaDeg, ff);
    return rsMassey_portable(s, sDeg, d, lambda, lambdaDeg, omega, omegaDeg, ff);
}

int32_t rsEuclid(const uint8_t* s, int32_t sDeg, int32_t d, int32_t delta, const RsFastField& ff,
                 uint8_t* lambda, uint8_t* omega, int32_t* omegaDeg) noexcept {
    const RsKernelSet* k = simdKernels(ff.isa);
    if (k != nullptr && d >= kSimdMinKeyEquation && d <= kSimdMaxKeyEquation)
        return k->euclid(s, sDeg, d, delta, ff, lambda, omega, omegaDeg);
    return rsEuclid_portable(s, sDeg, d, delta, ff, lambda, omega, omegaDeg);
}

RsShardKernels rsShardKernels(int32_t len) noexcept {
    const RsIsa isa = rsKernelIsa();
    const bool byCodeword = len < kShardMinColumns;
    return {isa, byCodeword, byCodeword || simdKernels(isa) == nullptr ? RsIsa::Portable : isa};
}

bool rsBuildShardTables(RsIsa isa, const uint8_t* coef, int32_t count, RsFieldPoly fp, uint8_t* tables) noexcept {
    const RsKernelSet* k = simdKernels(isa);
    if (k == nullptr) return false;
    k->shardTables(coef, count, fp, tables);
    return true;
}

// The job's tables are built exactly when its version is a SIMD one.
void rsShardDot(const RsDotJob& job, size_t offset, int32_t count, uint8_t* mask) noexcept {
    const RsKernelSet* k = simdKernels(job.isa);
    if (k != nullptr && job.tables != nullptr) return k->shardDot(job, offset, count, mask);
    rsShardDot_portable(job, offset, count, mask);
}

}  // namespace rux
