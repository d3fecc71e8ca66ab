// The whole codec with each kernel set against the portable path: the library built once
// per RUXDI_SIMD choice (ruxdi_variant_portable, _runtime, and _ssse3, _avx2 on x86 or
// _neon on aarch64, beside the tests), each loaded on its own, runs the same random
// encodings and decodings, and every status, codeword byte and work-buffer byte must agree. Covers every field size, full-length and
// shortened codes, erasure lists, words beyond the code's capacity, both decoders, and
// decoding in place; the entry points that report positions give the same positions too.
// Variants the CPU cannot run are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ruxdi.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif
#if defined(__aarch64__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace {

#if !defined(_WIN32) && defined(RUXDI_VARIANT_DIR)

// The exported functions of one variant, looked up in its own handle.
struct Api {
    decltype(&ruxsGFGetSize_8u) gfGetSize;
    decltype(&ruxsGFInit_8u) gfInit;
    decltype(&ruxsRSEncodeGetSize_8u) encGetSize;
    decltype(&ruxsRSEncodeInit_8u) encInit;
    decltype(&ruxsRSEncode_8u) encode;
    decltype(&ruxsRSDecodeGetSize_8u) decGetSize;
    decltype(&ruxsRSDecodeInit_8u) decInit;
    decltype(&ruxsRSDecodeEEGetBufferSize_8u) eeBufferSize;
    decltype(&ruxsRSDecodeBM_8u) decodeBM;
    decltype(&ruxsRSDecodeEE_8u) decodeEE;
    decltype(&ruxsRSDecodeBMPositions_8u) decodeBMPositions;
    decltype(&ruxsRSDecodeEEPositions_8u) decodeEEPositions;
};

class Variant {
public:
    explicit Variant(const std::string& name) {
        const std::string path = std::string(RUXDI_VARIANT_DIR) + "/ruxdi_variant_" + name + ".so";
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) return;
        ok_ = find(api_.gfGetSize, "ruxsGFGetSize_8u") && find(api_.gfInit, "ruxsGFInit_8u") &&
              find(api_.encGetSize, "ruxsRSEncodeGetSize_8u") && find(api_.encInit, "ruxsRSEncodeInit_8u") &&
              find(api_.encode, "ruxsRSEncode_8u") && find(api_.decGetSize, "ruxsRSDecodeGetSize_8u") &&
              find(api_.decInit, "ruxsRSDecodeInit_8u") &&
              find(api_.eeBufferSize, "ruxsRSDecodeEEGetBufferSize_8u") &&
              find(api_.decodeBM, "ruxsRSDecodeBM_8u") && find(api_.decodeEE, "ruxsRSDecodeEE_8u") &&
              find(api_.decodeBMPositions, "ruxsRSDecodeBMPositions_8u") &&
              find(api_.decodeEEPositions, "ruxsRSDecodeEEPositions_8u");
    }
    ~Variant() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    bool ok() const { return ok_; }
    const Api& api() const { return api_; }

private:
    template <typename Fn>
    bool find(Fn& fn, const char* symbol) {
        fn = reinterpret_cast<Fn>(dlsym(handle_, symbol));
        return fn != nullptr;
    }
    void* handle_ = nullptr;
    bool ok_ = false;
    Api api_{};
};

using Bytes = std::vector<uint8_t>;

// Aligned storage for a block.
struct Block {
    explicit Block(int32_t bytes) : words((static_cast<size_t>(bytes) + 7) / 8) {}
    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(words.data());
    }
    std::vector<uint64_t> words;
};

// A code built in one variant from the variant's own field initialisation.
struct Code {
    Code(const Api& a, int m, int poly, int n, int k, uint8_t root)
        : api(a), field(fieldSize(a, m)), enc(encoderSize(a, n, k)), dec(decoderSize(a, n, k)) {
        uint8_t coeffs[9] = {};
        for (int i = 0; i <= m; ++i) coeffs[i] = static_cast<uint8_t>((poly >> i) & 1);
        ok = a.gfInit(m, coeffs, field.as<RuxsGFContext_8u>()) == ruxStatusOk &&
             a.encInit(n, k, field.as<RuxsGFContext_8u>(), root, enc.as<RuxsRSEncodeContext_8u>()) == ruxStatusOk &&
             a.decInit(n, k, field.as<RuxsGFContext_8u>(), root, dec.as<RuxsRSDecodeContext_8u>()) == ruxStatusOk &&
             a.eeBufferSize(dec.as<RuxsRSDecodeContext_8u>(), &eeBuffer) == ruxStatusOk;
    }
    static int32_t fieldSize(const Api& a, int m) {
        int32_t s = 0;
        return a.gfGetSize(m, &s) == ruxStatusOk ? s : 0;
    }
    static int32_t encoderSize(const Api& a, int n, int k) {
        int32_t s = 0;
        return a.encGetSize(n, k, &s) == ruxStatusOk ? s : 0;
    }
    static int32_t decoderSize(const Api& a, int n, int k) {
        int32_t s = 0;
        return a.decGetSize(n, k, &s) == ruxStatusOk ? s : 0;
    }
    const Api& api;
    Block field, enc, dec;
    int32_t eeBuffer = 0;  // the larger of the two decoders' buffers
    bool ok = false;
};

struct FieldCase {
    int m;
    int poly;
};
const FieldCase kFields[] = {{2, 0x7},  {3, 0xB},  {4, 0x13}, {4, 0x1F},  {5, 0x25},
                             {6, 0x43}, {6, 0x49}, {7, 0x89}, {8, 0x11D}, {8, 0x11B}};

int below(std::mt19937& rng, int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); }

bool cpuHas(const std::string& isa) {
    if (isa == "runtime") return true;  // runs what the CPU has
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (isa == "ssse3") return __builtin_cpu_supports("ssse3");
    if (isa == "avx2") return __builtin_cpu_supports("avx2");
#endif
#if defined(__aarch64__) && defined(__linux__)
    if (isa == "neon") return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
#endif
    return false;
}

class RsCodecVariant : public ::testing::TestWithParam<const char*> {};

TEST_P(RsCodecVariant, EncodesAndDecodesByteForByteLikeThePortablePath) {
    const std::string isa = GetParam();
    if (!cpuHas(isa)) GTEST_SKIP() << "CPU lacks " << isa;
    const Variant portable("portable"), simd(isa);
    ASSERT_TRUE(portable.ok() && simd.ok()) << "variant libraries not found in " << RUXDI_VARIANT_DIR;

    std::mt19937 rng(7);
    for (const FieldCase& fc : kFields) {
        const int q = 1 << fc.m;
        for (int shape = 0; shape < 6; ++shape) {
            // Full-length codes and shortened ones, from one check symbol to most of n.
            const int n = shape % 2 == 0 ? q - 1 : 2 + below(rng, q - 2);
            const int k = shape < 2 ? n - 1 - below(rng, n - 1 < 33 ? n - 1 : 33) : 1 + below(rng, n - 1);
            const int d = n - k;
            const auto root = static_cast<uint8_t>(1 + below(rng, q - 1));
            Code a(portable.api(), fc.m, fc.poly, n, k, root), b(simd.api(), fc.m, fc.poly, n, k, root);
            ASSERT_TRUE(a.ok && b.ok) << "m=" << fc.m << " n=" << n << " k=" << k;
            const auto bufSize = static_cast<size_t>(a.eeBuffer > 2 * n ? a.eeBuffer : 2 * n);

            for (int trial = 0; trial < 24; ++trial) {
                Bytes msg(static_cast<size_t>(k));
                for (auto& v : msg) v = static_cast<uint8_t>(below(rng, q));
                Bytes cwA(static_cast<size_t>(n)), cwB(cwA), bufA(bufSize, 0), bufB(bufSize, 0);
                ASSERT_EQ(a.api.encode(msg.data(), cwA.data(), a.enc.as<RuxsRSEncodeContext_8u>(), bufA.data()),
                          b.api.encode(msg.data(), cwB.data(), b.enc.as<RuxsRSEncodeContext_8u>(), bufB.data()));
                ASSERT_EQ(cwA, cwB) << "encode m=" << fc.m << " n=" << n << " k=" << k;

                // Errors up to beyond the capacity, erasures up to d (now and then one
                // named twice), at random positions.
                Bytes received = cwA;
                const int errors = below(rng, d + 3);
                for (int e = 0; e < errors; ++e)
                    received[static_cast<size_t>(below(rng, n))] ^= static_cast<uint8_t>(1 + below(rng, q - 1));
                std::vector<int32_t> erasures(static_cast<size_t>(below(rng, d + 1)));
                for (auto& p : erasures) {
                    p = below(rng, n);
                    received[static_cast<size_t>(p)] = static_cast<uint8_t>(below(rng, q));
                }
                const bool useEE = trial % 2 == 1;
                const bool inPlace = trial % 4 >= 2;
                const auto decodeA = useEE ? a.api.decodeEE : a.api.decodeBM;
                const auto decodeB = useEE ? b.api.decodeEE : b.api.decodeBM;
                // Same fill of the work buffers before the call, then the same bytes after.
                for (size_t i = 0; i < bufSize; ++i) bufA[i] = bufB[i] = static_cast<uint8_t>(i * 37);
                uint8_t* wordA = cwA.data();
                uint8_t* wordB = cwB.data();
                if (inPlace) {
                    wordA = bufA.data();
                    wordB = bufB.data();
                }
                std::copy(received.begin(), received.end(), wordA);
                std::copy(received.begin(), received.end(), wordB);
                const int32_t count = static_cast<int32_t>(erasures.size());
                const RuxStatus sa = decodeA(erasures.data(), count, wordA, a.dec.as<RuxsRSDecodeContext_8u>(), bufA.data());
                const RuxStatus sb = decodeB(erasures.data(), count, wordB, b.dec.as<RuxsRSDecodeContext_8u>(), bufB.data());
                ASSERT_EQ(sa, sb) << (useEE ? "EE" : "BM") << " m=" << fc.m << " n=" << n << " k=" << k
                                  << " errors=" << errors << " erasures=" << count;
                ASSERT_TRUE(std::equal(wordA, wordA + n, wordB)) << "codeword differs";
                ASSERT_EQ(bufA, bufB) << "work buffer differs";

                // The entry point that reports positions: the same status, word, buffer
                // and positions as well.
                const auto positionsA = useEE ? a.api.decodeEEPositions : a.api.decodeBMPositions;
                const auto positionsB = useEE ? b.api.decodeEEPositions : b.api.decodeBMPositions;
                for (size_t i = 0; i < bufSize; ++i) bufA[i] = bufB[i] = static_cast<uint8_t>(i * 37);
                std::copy(received.begin(), received.end(), wordA);
                std::copy(received.begin(), received.end(), wordB);
                std::vector<int32_t> posA(static_cast<size_t>(d), -1), posB(posA);
                int32_t countA = -1, countB = -1;
                ASSERT_EQ(positionsA(erasures.data(), count, wordA, posA.data(), &countA,
                                     a.dec.as<RuxsRSDecodeContext_8u>(), bufA.data()),
                          sa);
                ASSERT_EQ(positionsB(erasures.data(), count, wordB, posB.data(), &countB,
                                     b.dec.as<RuxsRSDecodeContext_8u>(), bufB.data()),
                          sb);
                ASSERT_TRUE(std::equal(wordA, wordA + n, wordB)) << "codeword differs (positions)";
                ASSERT_EQ(bufA, bufB) << "work buffer differs (positions)";
                ASSERT_EQ(countA, countB);
                ASSERT_EQ(posA, posB);
            }
        }
    }
}

// This architecture's variants besides the portable one (cmake/RuxdiKernels.cmake).
#if defined(__x86_64__) || defined(__i386__)
const char* const kVariants[] = {"ssse3", "avx2", "runtime"};
#elif defined(__aarch64__)
const char* const kVariants[] = {"neon", "runtime"};
#else
const char* const kVariants[] = {"runtime"};
#endif
INSTANTIATE_TEST_SUITE_P(Isa, RsCodecVariant, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

#else

TEST(RsCodecVariant, NeedsTheVariantLibraries) { GTEST_SKIP() << "built without the variant libraries"; }

#endif

}  // namespace
