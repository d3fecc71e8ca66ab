// Set-up shared by the benchmark programs: field contexts, the benchmarked codes, the
// workloads, and reproducible received words (codeword, damaged copy, erasure list) drawn
// from a fixed seed, so every codec and every run sees the same data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ruxdi.h"

namespace ruxbench {

// Prints the message and ends the program: the benchmarks treat a failed set-up call as
// a broken build, not as a result.
[[noreturn]] void die(const std::string& what);

// A command-line option "--key=value" as key and value (value empty without '=').
std::pair<std::string, std::string> splitOption(const std::string& arg);

// The median of the values (the mean of the middle two for an even count); v not empty.
double median(std::vector<double> v);

// A primitive field polynomial of degree m (1 <= m <= 8) as a bit pattern (bit i is the
// coefficient of x^i): 0x11D for m = 8.
int32_t primitivePoly(int32_t m);

// A field context over its own storage.
class Field {
public:
    Field(int32_t m, int32_t polyBits);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const RuxsGFContext_8u* ctx() const { return ctx_; }
    int32_t m() const { return m_; }
    int32_t q() const { return int32_t{1} << m_; }
    uint8_t log(uint8_t a) const;

private:
    std::vector<uint64_t> storage_;
    RuxsGFContext_8u* ctx_ = nullptr;
    int32_t m_;
};

// One benchmarked code: the field, n, k and the root element (the first root).
struct CodeSpec {
    std::string name;  // "RS(255,223)"
    int32_t m;
    int32_t poly;
    int32_t n;
    int32_t k;
    uint8_t root;
};

// RS(255,223) over GF(2^8) (0x11D, root element 2), the shortened RS(64,48) over the same
// field, and RS(15,11) over GF(2^4) (x^4 + x + 1, root element 2).
const std::vector<CodeSpec>& standardCodes();

// Finds a code of standardCodes() by "255,223", "RS(255,223)" or its index; dies if none.
const CodeSpec& findCode(const std::string& key);

// Our encoder and decoder contexts for one code, with their work-buffer sizes.
class Codec {
public:
    explicit Codec(const CodeSpec& code);
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    const CodeSpec& code() const { return code_; }
    const Field& field() const { return field_; }
    const RuxsRSEncodeContext_8u* encoder() const { return enc_; }
    const RuxsRSDecodeContext_8u* decoder() const { return dec_; }
    int32_t encodeBufferSize() const { return encBuf_; }
    int32_t bmBufferSize() const { return bmBuf_; }
    int32_t eeBufferSize() const { return eeBuf_; }
    // Exponent of the root element: the first consecutive root is alpha^firstRootLog().
    int32_t firstRootLog() const;

private:
    CodeSpec code_;
    Field field_;
    std::vector<uint64_t> encStorage_, decStorage_;
    RuxsRSEncodeContext_8u* enc_ = nullptr;
    RuxsRSDecodeContext_8u* dec_ = nullptr;
    int32_t encBuf_ = 0, bmBuf_ = 0, eeBuf_ = 0;
};

// What one benchmark does with a received word.
struct Workload {
    std::string name;   // "encode", "clean", "16 errors", "32 erasures", ...
    bool encode;        // encode the message instead of decoding
    int32_t errors;     // symbols changed at unknown positions
    int32_t erasures;   // positions listed as erasures (their symbols replaced at random)
};

// For n - k = d, t = d / 2: encode, clean, t/2 errors, t errors, d erasures, and d/4
// errors with d/2 erasures (for RS(255,223): 8, 16, 32, and 8 + 16).
std::vector<Workload> standardWorkloads(const CodeSpec& code);

// Finds a workload of standardWorkloads(code) by name or by its short key
// (encode, clean, half, full, erasures, mixed); dies if none.
Workload findWorkload(const CodeSpec& code, const std::string& key);

// One prepared word: the message, its codeword, the damaged copy that the decoders get
// and the erasure list (codeword positions, in random order).
struct Sample {
    std::vector<uint8_t> message;
    std::vector<uint8_t> codeword;
    std::vector<uint8_t> received;
    std::vector<int32_t> erasures;
};

// `count` samples of the workload with random messages; errors and erasures lie at
// distinct random positions, every error value is non-zero. Same seed, same samples.
std::vector<Sample> makeSamples(const Codec& codec, const Workload& w, int32_t count,
                                uint32_t seed);

}  // namespace ruxbench
