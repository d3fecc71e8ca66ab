// What decode and verify found: counts, notes about the header and trailer, and the output
// byte ranges that hold codewords the code could not repair.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ruxrs {

// The output bytes of a run of unrepaired codewords j0 ... j1 of one block (or of a run of
// whole blocks). Codeword j of a block of depth d carries the output bytes
// dataOffset + i*d + j; a run's range is the smallest one holding all of its bytes.
struct DamageRange {
    uint64_t first = 0, last = 0;    // output byte offsets, inclusive
    uint64_t block0 = 0, block1 = 0; // blocks
    uint32_t j0 = 0, j1 = 0, depth = 0;
    bool wholeBlocks = false;        // every codeword of blocks block0 ... block1
};

class DamageReport {
public:
    uint64_t blocks = 0;
    uint64_t codewords = 0;
    uint64_t codewordsCorrected = 0;
    uint64_t symbolsCorrected = 0;
    uint64_t codewordsUnrepaired = 0;
    bool recordsDamaged = false;     // the header or the trailer was damaged
    std::vector<std::string> notes;  // header, trailer, stray bytes

    // Adds unrepaired codewords j0 ... j1 of a block; calls come in output order.
    void addUnrepaired(uint64_t block, uint32_t depth, uint64_t dataOffset, uint64_t dataBytes,
                       int k, uint32_t j0, uint32_t j1);

    // Prints the counts (unless quiet) and the unrepaired ranges.
    void print(std::FILE* to, bool quiet) const;
    const std::vector<DamageRange>& ranges() const { return ranges_; }

    // Ranges kept for the report; past that only their count and extent are.
    static constexpr size_t kMaxRanges = 1000;

private:
    std::vector<DamageRange> ranges_;
    uint64_t moreRanges_ = 0, moreFirst_ = 0, moreLast_ = 0;
};

}  // namespace ruxrs
