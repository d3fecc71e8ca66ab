/*
 * Builds what the benchmarks need before timing starts: field and codec contexts, the tables of
 * codes and workloads, and damaged codewords with known answers. Each library block is made in the
 * same order: ask for its size, allocate aligned storage, initialise it there. A Codec first
 * builds its Field, whose context then goes into the encoder and decoder set-up. makeSamples
 * encodes random messages with that encoder and damages copies as the workload says. A failing
 * library call or an unknown key ends the program through die, so callers get no error to handle.
 */
#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace ruxbench {

void die(const std::string& what) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what.c_str());
    std::exit(2);
}

namespace {

// Puts the numeric status into the message, which together with the call's name is all that is
// reported.
void check(RuxStatus s, const char* call) {
    if (s != ruxStatusOk) die(std::string(call) + " returned " + std::to_string(s));
}

// Storage of at least `bytes` bytes, aligned for the blocks' pointers.
uint8_t* allocate(std::vector<uint64_t>& storage, int32_t bytes) {
    // Rounds up to whole words, so 9 bytes take 2 words. The returned pointer is valid only until
    // storage is assigned or resized again.
    storage.assign((static_cast<size_t>(bytes) + 7) / 8, 0);
    return reinterpret_cast<uint8_t*>(storage.data());
}

// SplitMix64: a small generator whose sequence is the same on every platform and
// standard library, so the prepared words do not depend on the build.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        // The state advances by an odd constant modulo 2^64, so it passes through every 64-bit
        // value before it repeats, and any seed works, zero included.
        uint64_t z = (s_ += uint64_t{0x9E3779B97F4A7C15});
        z = (z ^ (z >> 30)) * uint64_t{0xBF58476D1CE4E5B9};
        z = (z ^ (z >> 27)) * uint64_t{0x94D049BB133111EB};
        return z ^ (z >> 31);
    }
    // Uniform in 0 ... bound - 1 (bound small, the bias is negligible here).
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }

private:
    uint64_t s_;
};

}  // namespace

std::pair<std::string, std::string> splitOption(const std::string& arg) {
    const auto eq = arg.find('=');
    // Only the first '=' separates: "--a=b=c" gives "--a" and "b=c", with the dashes kept. Without
    // one, eq is npos and the first substr returns the whole argument.
    return {arg.substr(0, eq), eq == std::string::npos ? std::string() : arg.substr(eq + 1)};
}

// Takes a copy because sorting reorders it. For 4, 1, 3, 2 the middle values are 2 and 3, so the
// result is 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

int32_t primitivePoly(int32_t m) {
    // Indexed by degree; entry 0 only fills the place, since the range check rejects m = 0.
    static constexpr int32_t kPolys[9] = {0, 0x3, 0x7, 0xB, 0x13, 0x25, 0x43, 0x89, 0x11D};
    if (m < 1 || m > 8) die("no field polynomial for m = " + std::to_string(m));
    return kPolys[m];
}

Field::Field(int32_t m, int32_t polyBits) : m_(m) {
    int32_t size = 0;
    check(ruxsGFGetSize_8u(m, &size), "ruxsGFGetSize_8u");
    ctx_ = reinterpret_cast<RuxsGFContext_8u*>(allocate(storage_, size));
    uint8_t coeffs[9] = {};
    // Coefficients go in lowest power first: 0x13 with m = 4 gives 1 1 0 0 1.
    for (int32_t i = 0; i <= m; ++i) coeffs[i] = static_cast<uint8_t>((polyBits >> i) & 1);
    check(ruxsGFInit_8u(m, coeffs, ctx_), "ruxsGFInit_8u");
}

uint8_t Field::log(uint8_t a) const {
    uint8_t r = 0;
    // Zero has no logarithm, so a must be a non-zero element.
    check(ruxsGFLogAlpha_8u(a, &r, ctx_), "ruxsGFLogAlpha_8u");
    return r;
}

const std::vector<CodeSpec>& standardCodes() {
    // The order matters: findCode accepts a position in this list as a key.
    static const std::vector<CodeSpec> codes = {
        {"RS(255,223)", 8, 0x11D, 255, 223, 2},
        {"RS(64,48)", 8, 0x11D, 64, 48, 2},
        {"RS(15,11)", 4, 0x13, 15, 11, 2},
    };
    return codes;
}

// Names are tried before the index. The reference points into the static list and stays valid
// until the program ends.
const CodeSpec& findCode(const std::string& key) {
    const auto& codes = standardCodes();
    for (const auto& c : codes) {
        if (c.name == key || c.name == "RS(" + key + ")") return c;
    }
    // Only a single digit can be an index: "0" finds RS(255,223). Characters after '9' give 10 or
    // more and fail the size test.
    if (key.size() == 1 && key[0] >= '0' && static_cast<size_t>(key[0] - '0') < codes.size())
        return codes[static_cast<size_t>(key[0] - '0')];
    die("unknown code '" + key + "' (try 255,223 64,48 15,11)");
}

// field_ is declared before the contexts and so is ready when their initialisation takes its
// context. The work-buffer sizes are read from initialised contexts, so those calls must follow
// the Init calls.
Codec::Codec(const CodeSpec& code) : code_(code), field_(code.m, code.poly) {
    int32_t size = 0;
    check(ruxsRSEncodeGetSize_8u(code.n, code.k, &size), "ruxsRSEncodeGetSize_8u");
    enc_ = reinterpret_cast<RuxsRSEncodeContext_8u*>(allocate(encStorage_, size));
    check(ruxsRSEncodeInit_8u(code.n, code.k, field_.ctx(), code.root, enc_),
          "ruxsRSEncodeInit_8u");
    check(ruxsRSEncodeGetBufferSize_8u(enc_, &encBuf_), "ruxsRSEncodeGetBufferSize_8u");

    check(ruxsRSDecodeGetSize_8u(code.n, code.k, &size), "ruxsRSDecodeGetSize_8u");
    dec_ = reinterpret_cast<RuxsRSDecodeContext_8u*>(allocate(decStorage_, size));
    check(ruxsRSDecodeInit_8u(code.n, code.k, field_.ctx(), code.root, dec_),
          "ruxsRSDecodeInit_8u");
    check(ruxsRSDecodeBMGetBufferSize_8u(dec_, &bmBuf_), "ruxsRSDecodeBMGetBufferSize_8u");
    check(ruxsRSDecodeEEGetBufferSize_8u(dec_, &eeBuf_), "ruxsRSDecodeEEGetBufferSize_8u");
}

int32_t Codec::firstRootLog() const { return field_.log(code_.root); }

std::vector<Workload> standardWorkloads(const CodeSpec& code) {
    const int32_t d = code.n - code.k;
    const int32_t t = d / 2;
    auto errs = [](int32_t e) { return std::to_string(e) + (e == 1 ? " error" : " errors"); };
    std::vector<Workload> w = {
        {"encode", true, 0, 0},
        {"clean", false, 0, 0},
    };
    // With t below 2, half of it is zero errors, which would repeat "clean". RS(15,11) has t = 2
    // and gets "1 error" here.
    if (t / 2 >= 1 && t / 2 != t) w.push_back({errs(t / 2), false, t / 2, 0});
    w.push_back({errs(t), false, t, 0});
    w.push_back({std::to_string(d) + " erasures", false, 0, d});
    // An error uses two check symbols and an erasure one, so this mix stays within d: for d = 32,
    // 2 * 8 + 16 = 32.
    if (d / 4 >= 1) w.push_back({errs(d / 4) + " + " + std::to_string(d / 2) + " erasures",
                                 false, d / 4, d / 2});
    return w;
}

// Full names win over short keys. The result is a copy because the list is local.
Workload findWorkload(const CodeSpec& code, const std::string& key) {
    const auto all = standardWorkloads(code);
    for (const auto& w : all) {
        if (w.name == key) return w;
    }
    const int32_t d = code.n - code.k;
    for (const auto& w : all) {
        // d / 4 equals t / 2, so "half" means 8 errors for d = 32. Requiring errors above zero
        // keeps it from matching "clean" when d is below 4.
        const bool hit = (key == "encode" && w.encode) ||
                         (key == "clean" && !w.encode && w.errors == 0 && w.erasures == 0) ||
                         (key == "half" && w.errors == d / 4 && w.erasures == 0 && w.errors > 0) ||
                         (key == "full" && w.errors == d / 2 && w.erasures == 0) ||
                         (key == "erasures" && w.erasures == d) ||
                         (key == "mixed" && w.errors > 0 && w.erasures > 0);
        if (hit) return w;
    }
    die("unknown workload '" + key + "' (encode clean half full erasures mixed)");
}

std::vector<Sample> makeSamples(const Codec& codec, const Workload& w, int32_t count,
                                uint32_t seed) {
    const CodeSpec& c = codec.code();
    const uint32_t q = static_cast<uint32_t>(codec.field().q());
    const uint64_t shape = static_cast<uint64_t>(c.n) << 16 | static_cast<uint64_t>(c.k);
    // The seed fills the upper 32 bits, and n and k the lower ones, so each code draws its own
    // sequence. The workload is left out, so the first message is the same for each workload of a
    // code.
    Rng rng(uint64_t{0x5EED0000} ^ (uint64_t{seed} << 32) ^ shape);
    std::vector<uint8_t> buffer(static_cast<size_t>(codec.encodeBufferSize()));
    std::vector<int32_t> positions(static_cast<size_t>(c.n));
    std::vector<Sample> samples(static_cast<size_t>(count));
    for (Sample& s : samples) {
        s.message.resize(static_cast<size_t>(c.k));
        // Symbols must be field elements, so they stay below q: 0 to 15 for GF(2^4).
        for (auto& b : s.message) b = static_cast<uint8_t>(rng.below(q));
        s.codeword.resize(static_cast<size_t>(c.n));
        check(ruxsRSEncode_8u(s.message.data(), s.codeword.data(), codec.encoder(),
                              buffer.data()),
              "ruxsRSEncode_8u");
        s.received = s.codeword;
        // A partial Fisher-Yates shuffle picks distinct positions: errors first, then
        // erasures.
        std::iota(positions.begin(), positions.end(), 0);
        const int32_t damaged = w.errors + w.erasures;
        for (int32_t i = 0; i < damaged; ++i) {
            // Draws from the entries i to n - 1 only, so positions already chosen are not moved
            // again. This needs errors plus erasures to be at most n.
            const auto j = static_cast<size_t>(i) + rng.below(static_cast<uint32_t>(c.n - i));
            std::swap(positions[static_cast<size_t>(i)], positions[j]);
        }
        for (int32_t i = 0; i < w.errors; ++i) {
            const auto p = static_cast<size_t>(positions[static_cast<size_t>(i)]);
            // XOR with a value from 1 to q - 1 always changes the symbol, and as q is a power of
            // two the result stays below q: in GF(2^4), 9 ^ 15 = 6.
            s.received[p] = static_cast<uint8_t>(s.received[p] ^ (1 + rng.below(q - 1)));
        }
        for (int32_t i = w.errors; i < damaged; ++i) {
            const int32_t p = positions[static_cast<size_t>(i)];
            // The random symbol may equal the original, about once in q draws; the position is
            // still listed as an erasure.
            s.received[static_cast<size_t>(p)] = static_cast<uint8_t>(rng.below(q));
            s.erasures.push_back(p);
        }
    }
    return samples;
}

}  // namespace ruxbench
