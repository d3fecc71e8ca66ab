// Stripes for the shard benchmarks: n shards of len bytes in one 64-byte aligned block
// (each shard at a 64-byte aligned offset; padded: a line more between shards) or, apart,
// each shard in an allocation of its own (64-byte aligned), random data shards drawn from
// a fixed seed,
// the code's parity as a (n - k) x k matrix, and the columns in codeword layout for the
// per-codeword contenders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_support.h"

namespace ruxbench {

class Stripe {
public:
    enum class Layout { contiguous, padded, apart };
    Stripe(int32_t n, int32_t len, Layout layout = Layout::contiguous);

    int32_t n() const { return n_; }
    int32_t len() const { return len_; }
    uint8_t* shard(int32_t i) { return ptrs_[static_cast<size_t>(i)]; }
    const uint8_t* shard(int32_t i) const { return ptrs_[static_cast<size_t>(i)]; }
    // The n shard pointers; data() the first k of them, parity(k) the rest.
    uint8_t* const* all() { return ptrs_.data(); }
    const uint8_t* const* data() const { return ptrs_.data(); }
    uint8_t* const* parity(int32_t k) { return ptrs_.data() + k; }

private:
    int32_t n_, len_;
    size_t stride_;
    std::vector<std::unique_ptr<uint8_t[]>> raw_;  // one block, or one per shard
    std::vector<uint8_t*> ptrs_;
};

// Fills the k data shards with random field elements (below 2^m), the same for the same
// seed, and the parity shards with ours: every column encoded by ruxsRSEncode_8u.
void fillCodewords(const Codec& codec, Stripe& s, uint32_t seed);

// The parity of the code as a matrix over the field: entry (t, i), at t * k + i, is parity
// byte t of the codeword of the unit message e_i (symbol i one, the others zero), so by
// linearity parity shard t is the sum over i of entry (t, i) times data shard i.
std::vector<uint8_t> parityMatrix(const Codec& codec);

// Columns 0 ... count-1 of the stripe as codewords, n bytes each, one after the other.
std::vector<uint8_t> columnsAsWords(const Stripe& s, int32_t count);

}  // namespace ruxbench
