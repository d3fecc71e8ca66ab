// The erasure-coding benchmark peers over GF(2^8): gf-complete's region multiply and
// Jerasure's matrix coding (Debian's libgf-complete-dev and libjerasure-dev). Both apply
// a parity matrix given to them, here the matrix that reproduces our parity
// (parityMatrix in shard_stripe.h), to whole shards.
//
// Each peer is optional: built without its library (RUXDI_BENCH_GF_COMPLETE or
// RUXDI_BENCH_JERASURE not defined), or with a field that is not ours, it reports itself
// unusable with the reason, and the benchmark leaves it out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"

namespace ruxbench {

// gf-complete's gf_t for w = 8, set up with the field polynomial 0x11D. Usable when every
// product of that gf_t equals ours.
class GfCompletePeer {
public:
    explicit GfCompletePeer(const Field& ours);
    ~GfCompletePeer();
    GfCompletePeer(const GfCompletePeer&) = delete;
    GfCompletePeer& operator=(const GfCompletePeer&) = delete;

    bool usable() const { return usable_; }
    // What was checked, or why the peer is left out.
    const std::string& note() const { return note_; }

    // parity[t] = sum over i of matrix[t * k + i] * data[i], shard by shard: for each
    // parity shard one multiply_region.w32 per data shard, the first overwriting, the
    // others accumulating.
    void encode(const std::vector<uint8_t>& matrix, int32_t k, int32_t d,
                const uint8_t* const* data, uint8_t* const* parity, int32_t len) const;

private:
    struct State;
    std::unique_ptr<State> state_;
    bool usable_ = false;
    std::string note_;
};

// Jerasure's matrix coding with w = 8 over its default field. Usable when the default
// field's products (galois_single_multiply) equal ours.
class JerasurePeer {
public:
    // matrix: the (d x k) parity matrix, row-major, as jerasure_matrix_encode takes it.
    JerasurePeer(const Field& ours, const std::vector<uint8_t>& matrix, int32_t k, int32_t d);

    bool usable() const { return usable_; }
    const std::string& note() const { return note_; }

    // jerasure_matrix_encode.
    void encode(uint8_t* const* data, uint8_t* const* parity, int32_t len) const;

    // jerasure_matrix_decode with the erased shard indices (0 ... k-1 data, k ... k+d-1
    // parity): the decoding matrix is made and inverted on every call. False on failure.
    bool decode(const std::vector<int32_t>& erased, uint8_t* const* data,
                uint8_t* const* parity, int32_t len) const;

    // The same rebuild with the decoding matrix made once beforehand
    // (jerasure_make_decoding_matrix), so that a call only applies it with
    // jerasure_matrix_dotprod: the erased data shards from the survivors, then the
    // erased parity shards from the data. False when the matrix is singular.
    bool prepare(const std::vector<int32_t>& erased);
    void rebuildPrepared(uint8_t* const* data, uint8_t* const* parity, int32_t len) const;

private:
    int32_t k_, d_;
    std::vector<int> matrix_;
    std::vector<int> erasures_;  // terminated by -1, as Jerasure takes them
    std::vector<int> decoding_, dmIds_;
    bool usable_ = false;
    std::string note_;
};

}  // namespace ruxbench
