// Which slices are erased in which columns of a region (cli/FORMAT.md "Reading"). A slice's
// damage is known as ranges of its bytes (whole sectors, or the whole slice); column c takes
// byte (c + rho_i) mod s of slice i, so the set of erased slices is constant over bands of
// columns that change only where some damaged range begins or ends. Each band is then
// rebuilt with one erasure list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ruxrs {

// Bytes [first, first + count) of a slice.
struct ByteRange {
    uint32_t first = 0, count = 0;
    bool operator==(const ByteRange&) const = default;
};

// Per slice (n entries): its damaged ranges, disjoint, within its s bytes.
using DamageMap = std::vector<std::vector<ByteRange>>;

// Columns [first, first + count) of a region, over which the same slices are erased.
struct Band {
    uint32_t first = 0, count = 0;
    std::vector<int32_t> erased;  // ascending
    bool operator==(const Band&) const = default;
};

// The bands covering columns [0, s) in order, adjacent ones with equal lists merged; rho:
// each slice's rotation.
std::vector<Band> erasureBands(const DamageMap& damage, uint32_t s, const std::vector<uint32_t>& rho);

// A damage map erasing the listed slices whole.
DamageMap wholeSlices(const std::vector<int>& erased, size_t n, uint32_t s);

}  // namespace ruxrs
