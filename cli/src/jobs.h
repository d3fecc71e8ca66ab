// The tool's three jobs on files: protect (encode), restore (decode) and check (verify).
#pragma once

#include <cstdint>
#include <string>

#include "codec.h"
#include "container.h"
#include "report.h"

namespace ruxrs {

struct EncodeOptions {
    CodeParams params;
    unsigned threads = 1;
    bool progress = true;
};

struct EncodeSummary {
    uint64_t inputBytes = 0;
    uint64_t outputBytes = 0;
};

// Protects input into a container at output ("-": standard input and output).
EncodeSummary encodeFile(const std::string& input, const std::string& output,
                         const EncodeOptions& options);

struct DecodeOptions {
    DecoderKind decoder = DecoderKind::BerlekampMassey;
    unsigned threads = 1;
    bool progress = true;
};

struct DecodeSummary {
    CodeParams params;
    uint64_t length = 0;  // bytes of the original
    DamageReport report;
    bool complete() const { return report.codewordsUnrepaired == 0; }
};

// Restores the original from a container into output, or only checks the container when
// output is null. Damage that cannot be repaired is reported, not raised; format and I/O
// errors raise ToolError and leave no output behind.
DecodeSummary decodeFile(const std::string& input, const std::string* output,
                         const DecodeOptions& options);

// Blocks processed together: enough codewords to keep every worker busy.
inline uint64_t blocksPerBatch(uint32_t depth) {
    constexpr uint64_t kBatchCodewords = 8192;
    return (kBatchCodewords + depth - 1) / depth;
}

}  // namespace ruxrs
