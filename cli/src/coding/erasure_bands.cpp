/*
 * Splits the columns of a region into bands over which the same slices are erased. Each damaged
 * byte range becomes start and end edges in column order, and erasureBands sweeps over them with a
 * counter per slice, closing a band wherever edges lie. The bands come out in order and without
 * gaps from column 0 to s.
 */
#include "coding/erasure_bands.h"

#include <algorithm>

namespace ruxrs {

namespace {

// Where a slice's erasure starts (+1) or ends (-1), by column.
struct Edge {
    uint32_t column;
    int32_t slice;
    int32_t step;
    bool operator<(const Edge& o) const { return column < o.column; }
};

// The columns that byte range r of a slice rotated by rho falls in: one or, past the wrap,
// two runs of columns.
void addEdges(std::vector<Edge>& edges, int32_t slice, const ByteRange& r, uint32_t s, uint32_t rho) {
    if (r.count == 0) return;
    // Inverts byte = (c + rho) mod s; adding s first keeps the unsigned subtraction from wrapping.
    // With s 10, rho 3 and bytes 1 to 4, c0 is 8, giving columns 8 and 9, then 0 and 1.
    const uint32_t c0 = (r.first + s - rho % s) % s;
    const uint32_t first = std::min(r.count, s - c0);
    edges.push_back({c0, slice, 1});
    edges.push_back({c0 + first, slice, -1});
    if (first == r.count) return;
    edges.push_back({0, slice, 1});
    edges.push_back({r.count - first, slice, -1});
}

std::vector<int32_t> listOf(const std::vector<int32_t>& depth) {
    std::vector<int32_t> list;
    for (size_t i = 0; i < depth.size(); ++i)
        if (depth[i] > 0) list.push_back(static_cast<int32_t>(i));
    return list;
}

void append(std::vector<Band>& bands, uint32_t from, uint32_t to, std::vector<int32_t> erased) {
    if (from >= to) return;
    // Bands arrive in order and adjoin, so comparing with the last one is enough to merge equal
    // neighbours.
    if (!bands.empty() && bands.back().erased == erased) {
        bands.back().count += to - from;
        return;
    }
    bands.push_back({from, to - from, std::move(erased)});
}

}  // namespace

std::vector<Band> erasureBands(const DamageMap& damage, uint32_t s, const std::vector<uint32_t>& rho) {
    std::vector<Edge> edges;
    for (size_t i = 0; i < damage.size(); ++i)
        for (const ByteRange& r : damage[i]) addEdges(edges, static_cast<int32_t>(i), r, s, rho[i]);
    std::stable_sort(edges.begin(), edges.end());
    std::vector<int32_t> depth(damage.size(), 0);
    std::vector<Band> bands;
    uint32_t at = 0;
    for (size_t e = 0; e < edges.size();) {
        const uint32_t column = edges[e].column;
        append(bands, at, column, listOf(depth));
        // Applies all edges of a column before the list is taken again, so a range ending where
        // another of the same slice begins leaves no gap, whatever their order.
        for (; e < edges.size() && edges[e].column == column; ++e)
            depth[static_cast<size_t>(edges[e].slice)] += edges[e].step;
        at = column;
    }
    // Covers the columns after the last edge; without damage this is the single band, with an
    // empty list.
    append(bands, at, s, listOf(depth));
    return bands;
}

DamageMap wholeSlices(const std::vector<int>& erased, size_t n, uint32_t s) {
    DamageMap map(n);
    // Indexes are not checked here: each must lie in [0, n).
    for (int i : erased) map[static_cast<size_t>(i)].push_back({0, s});
    return map;
}

}  // namespace ruxrs
