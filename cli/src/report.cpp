/*
 * Collects the output bytes a decode could not repair as ranges, and prints them with the
 * counters. addUnrepaired joins runs of wholly lost blocks, keeps up to kMaxRanges ranges and
 * folds later ones into a count with outer bounds; print lists both.
 */
#include "report.h"

#include <algorithm>

namespace ruxrs {

// Codeword j of a block owns every depth-th byte from dataOffset + j, and j0 to j1 is inclusive.
// With dataOffset 100, k 3, depth 4 and codewords 1 to 2, first is 101 and last 100 + 2 * 4 + 2 =
// 110; if the block has 10 data bytes, last is clipped to 109.
void DamageReport::addUnrepaired(uint64_t block, uint32_t depth, uint64_t dataOffset,
                                 uint64_t dataBytes, int k, uint32_t j0, uint32_t j1) {
    codewordsUnrepaired += j1 - j0 + 1;
    DamageRange r;
    r.first = dataOffset + j0;
    r.last = std::min(dataOffset + static_cast<uint64_t>(k - 1) * depth + j1,
                      dataOffset + dataBytes - 1);
    r.block0 = r.block1 = block;
    r.j0 = j0;
    r.j1 = j1;
    r.depth = depth;
    r.wholeBlocks = j0 == 0 && j1 + 1 == depth;
    // Joining works for blocks reported in rising order. Once ranges have been folded away, the
    // back of ranges_ is no longer the latest one, so nothing is joined to it.
    if (moreRanges_ == 0 && !ranges_.empty()) {
        DamageRange& prev = ranges_.back();
        if (r.wholeBlocks && prev.wholeBlocks && prev.block1 + 1 == block) {
            prev.block1 = block;
            prev.last = r.last;
            return;
        }
    }
    if (ranges_.size() < kMaxRanges) {
        ranges_.push_back(r);
        return;
    }
    if (moreRanges_ == 0) moreFirst_ = r.first;
    ++moreRanges_;
    moreLast_ = r.last;
}

void DamageReport::print(std::FILE* to, bool quiet) const {
    const auto u = [](uint64_t v) { return static_cast<unsigned long long>(v); };
    for (const std::string& note : notes) std::fprintf(to, "note: %s\n", note.c_str());
    if (!quiet) {
        std::fprintf(to, "blocks read:              %llu\n", u(blocks));
        std::fprintf(to, "codewords checked:        %llu\n", u(codewords));
        std::fprintf(to, "codewords corrected:      %llu\n", u(codewordsCorrected));
        std::fprintf(to, "symbols corrected:        %llu\n", u(symbolsCorrected));
        std::fprintf(to, "codewords not repairable: %llu\n", u(codewordsUnrepaired));
    }
    if (codewordsUnrepaired == 0) return;
    std::fprintf(to, "unrepaired output bytes (offsets from 0, inclusive):\n");
    for (const DamageRange& r : ranges_) {
        if (r.wholeBlocks && r.block0 != r.block1)
            std::fprintf(to, "  bytes %llu-%llu: blocks %llu-%llu, all codewords (every byte)\n",
                         u(r.first), u(r.last), u(r.block0), u(r.block1));
        else if (r.wholeBlocks)
            std::fprintf(to, "  bytes %llu-%llu: block %llu, all codewords (every byte)\n",
                         u(r.first), u(r.last), u(r.block0));
        else
            std::fprintf(to,
                         "  bytes %llu-%llu: block %llu, codewords %u-%u of %u (%u of every %u "
                         "bytes)\n",
                         u(r.first), u(r.last), u(r.block0), r.j0, r.j1, r.depth,
                         r.j1 - r.j0 + 1, r.depth);
    }
    if (moreRanges_ > 0)
        std::fprintf(to, "  ... and %llu more ranges between bytes %llu and %llu\n",
                     u(moreRanges_), u(moreFirst_), u(moreLast_));
}

}  // namespace ruxrs
