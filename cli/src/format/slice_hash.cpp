#include "format/slice_hash.h"

#include <algorithm>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "format/format.h"

// xxHash compiled into this file alone: nothing to link, the same on every platform. Its
// AVX2 accumulation is compiled beside the default one (SSE2 on x86-64, scalar on i686) and
// chosen at run time for inputs past the short and middle sizes; the accumulator is aligned
// for it either way. Not in Windows builds, whose compiler does not align the stack for
// 32-byte vectors.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32)
#define RUXRS_XXH3_AVX2_WANTED 1
#define XXH_DISPATCH_AVX2 1
#define XXH_TARGET_AVX2 __attribute__((target("avx2")))
#define XXH_ACC_ALIGN 64
#endif
#define XXH_INLINE_ALL
#include <xxhash.h>

// The long-input accumulation is reached through xxHash's internal functions, whose
// signatures are those of release 0.8.1 (Debian 12's); another release takes the default
// path, with the same hashes.
#if defined(RUXRS_XXH3_AVX2_WANTED) && XXH_VERSION_NUMBER == 801
#define RUXRS_XXH3_AVX2 1
#endif

namespace ruxrs {

namespace {

Hash128 canonical(XXH128_hash_t h) {
    XXH128_canonical_t c;
    XXH128_canonicalFromHash(&c, h);
    Hash128 out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = c.digest[i];
    return out;
}

}  // namespace

uint32_t powerMod32(uint32_t b, uint64_t e) {
    uint32_t result = 1;
    for (; e != 0; e >>= 1, b *= b)
        if ((e & 1) != 0) result *= b;
    return result;
}

namespace {

#ifdef RUXRS_XXH3_AVX2
const bool kXxh3Avx2 = __builtin_cpu_supports("avx2");

// The same hashes as XXH3_64bits and XXH3_128bits, their long inputs accumulated with AVX2.
XXH_TARGET_AVX2 XXH64_hash_t xxh3Long64Avx2(const uint8_t* p, size_t len) {
    return XXH3_hashLong_64b_internal(p, len, XXH3_kSecret, sizeof(XXH3_kSecret), XXH3_accumulate_512_avx2,
                                      XXH3_scrambleAcc_avx2);
}
XXH_TARGET_AVX2 XXH128_hash_t xxh3Long128Avx2(const uint8_t* p, size_t len) {
    return XXH3_hashLong_128b_internal(p, len, XXH3_kSecret, sizeof(XXH3_kSecret), XXH3_accumulate_512_avx2,
                                       XXH3_scrambleAcc_avx2);
}
#endif

XXH64_hash_t xxh3Hash64(const uint8_t* p, size_t len) {
#ifdef RUXRS_XXH3_AVX2
    if (kXxh3Avx2 && len > XXH3_MIDSIZE_MAX) return xxh3Long64Avx2(p, len);
#endif
    return XXH3_64bits(p, len);
}

XXH128_hash_t xxh3Hash128(const uint8_t* p, size_t len) {
#ifdef RUXRS_XXH3_AVX2
    if (kXxh3Avx2 && len > XXH3_MIDSIZE_MAX) return xxh3Long128Avx2(p, len);
#endif
    return XXH3_128bits(p, len);
}

}  // namespace

Hash128 hashBytes(const uint8_t* p, size_t len) { return canonical(xxh3Hash128(p, len)); }

namespace {

// Blocks of 32 bytes: F = F * B^32 + sum of b_t * B^(31-t). The products of a block are
// independent of one another (the compiler makes them vector multiplies), so only one
// multiply per block waits on the one before, not one per byte.
constexpr size_t kBlock = 32;

// p[t] = B^(W-1-t), whole = B^W.
template <size_t W>
struct BlockPowers {
    uint32_t p[W] = {};
    uint32_t whole = 1;
    constexpr BlockPowers() {
        uint32_t v = 1;
        for (size_t t = W; t-- > 0;) {
            p[t] = v;
            v *= kFingerprintBase;
        }
        whole = v;
    }
};
constexpr BlockPowers<kBlock> kPowers;

uint32_t fingerprintBase(const uint8_t* p, size_t len) {
    uint32_t f = 0;
    size_t j = 0;
    for (; j + kBlock <= len; j += kBlock) {
        uint32_t sum = 0;
        for (size_t t = 0; t < kBlock; ++t) sum += static_cast<uint32_t>(p[j + t]) * kPowers.p[t];
        f = f * kPowers.whole + sum;
    }
    for (; j < len; ++j) f = f * kFingerprintBase + static_cast<uint32_t>(p[j]);
    return f;
}

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define RUXRS_FINGERPRINT_AVX2 1

// Blocks of 64 bytes: the block's sum of b_t * B^(63-t) from 16-bit multiplies (vpmaddwd),
// each power split as P = H * 2^16 + L with L and H taken as signed 16-bit values (L's sign
// borrowed from H; H's multiples of 2^16 vanish mod 2^32), b_t * P = b_t * L + (b_t * H) << 16.
// The sums go in eight lanes, a = a * B^64 + sum, so only one 32-bit multiply per block is
// left; at the end F = the lanes' sum, then the bytes past the last block one by one.
constexpr size_t kWideBlock = 64;
constexpr BlockPowers<kWideBlock> kWidePowers;

// Low and high halves of the block's powers, in the order the bytes of two 32-byte loads
// take after unpacking to 16 bits within each 128-bit lane: the low eight bytes of each lane
// (vector 2h), the high eight (vector 2h + 1), h the load.
struct SplitPowers {
    int16_t low[4][16] = {}, high[4][16] = {};
    constexpr SplitPowers() {
        for (size_t v = 0; v < 4; ++v)
            for (size_t e = 0; e < 16; ++e) {
                const size_t t = 32 * (v / 2) + 16 * (e / 8) + 8 * (v % 2) + e % 8;
                const uint32_t power = kWidePowers.p[t];
                const uint32_t l = power & 0xFFFFu;
                const uint32_t h = ((power >> 16) + (l >= 0x8000u ? 1u : 0u)) & 0xFFFFu;
                low[v][e] = static_cast<int16_t>(l >= 0x8000u ? static_cast<int32_t>(l) - 0x10000 : static_cast<int32_t>(l));
                high[v][e] = static_cast<int16_t>(h >= 0x8000u ? static_cast<int32_t>(h) - 0x10000 : static_cast<int32_t>(h));
            }
    }
};
constexpr SplitPowers kSplitPowers;

__attribute__((target("avx2"))) uint32_t fingerprintAvx2(const uint8_t* p, size_t len) {
    const __m256i whole = _mm256_set1_epi32(static_cast<int>(kWidePowers.whole));
    const __m256i zero = _mm256_setzero_si256();
    __m256i low[4], high[4];
    for (size_t v = 0; v < 4; ++v) {
        low[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSplitPowers.low[v]));
        high[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSplitPowers.high[v]));
    }
    __m256i a = zero;
    size_t j = 0;
    for (; j + kWideBlock <= len; j += kWideBlock) {
        __m256i sumLow = zero, sumHigh = zero;
        for (size_t h = 0; h < 2; ++h) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j + 32 * h));
            const __m256i bytesLow = _mm256_unpacklo_epi8(x, zero), bytesHigh = _mm256_unpackhi_epi8(x, zero);
            sumLow = _mm256_add_epi32(sumLow, _mm256_madd_epi16(bytesLow, low[2 * h]));
            sumLow = _mm256_add_epi32(sumLow, _mm256_madd_epi16(bytesHigh, low[2 * h + 1]));
            sumHigh = _mm256_add_epi32(sumHigh, _mm256_madd_epi16(bytesLow, high[2 * h]));
            sumHigh = _mm256_add_epi32(sumHigh, _mm256_madd_epi16(bytesHigh, high[2 * h + 1]));
        }
        const __m256i sum = _mm256_add_epi32(sumLow, _mm256_slli_epi32(sumHigh, 16));
        a = _mm256_add_epi32(_mm256_mullo_epi32(a, whole), sum);
    }
    uint32_t lanes[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), a);
    uint32_t f = 0;
    for (uint32_t x : lanes) f += x;
    for (; j < len; ++j) f = f * kFingerprintBase + static_cast<uint32_t>(p[j]);
    return f;
}
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

uint32_t fingerprintOf(const uint8_t* p, size_t len) {
#ifdef RUXRS_FINGERPRINT_AVX2
    if (kHaveAvx2) return fingerprintAvx2(p, len);
#endif
    return fingerprintBase(p, len);
}

SliceId identify(const uint8_t* p, size_t len) { return {hashBytes(p, len), fingerprintOf(p, len)}; }

bool isSlice(const uint8_t* p, size_t len, const SliceId& id) { return hashBytes(p, len) == id.hash; }

uint32_t sectorCheck(const uint8_t* p, size_t len) { return static_cast<uint32_t>(xxh3Hash64(p, len)); }

void sectorChecks(const uint8_t* slice, uint32_t stored, uint32_t phase, uint32_t count, uint32_t* out) {
    const uint32_t sectors = std::min(count, sectorsOf(stored, phase));
    for (uint32_t m = 0; m < sectors; ++m)
        out[m] = sectorCheck(slice + sectorStart(m, phase), sectorLength(m, phase, stored));
    std::fill(out + sectors, out + count, 0u);
}

RollingFingerprint::RollingFingerprint(size_t window)
    : window_(window), outFactor_(window == 0 ? 0 : powerMod32(kFingerprintBase, window - 1)) {}

uint32_t RollingFingerprint::start(const uint8_t* p) {
    value_ = fingerprintOf(p, window_);
    return value_;
}

uint32_t RollingFingerprint::roll(uint8_t out, uint8_t in) {
    value_ = (value_ - static_cast<uint32_t>(out) * outFactor_) * kFingerprintBase + static_cast<uint32_t>(in);
    return value_;
}

struct DataHasher::State {
    XXH3_state_t xxh;
};

DataHasher::DataHasher() : state_(std::make_unique<State>()) {
    XXH3_INITSTATE(&state_->xxh);
    XXH3_128bits_reset(&state_->xxh);
}

DataHasher::~DataHasher() = default;

void DataHasher::add(const Hash128& sliceHash) {
    XXH3_128bits_update(&state_->xxh, sliceHash.data(), sliceHash.size());
}

Hash128 DataHasher::digest() const { return canonical(XXH3_128bits_digest(&state_->xxh)); }

Hash128 dataHash(const std::vector<Hash128>& sliceHashes) {
    DataHasher h;
    for (const Hash128& x : sliceHashes) h.add(x);
    return h.digest();
}

}  // namespace ruxrs
