/*
 * Runs a parity matrix over whole shards with gf-complete or Jerasure, each compiled in only when
 * its macro is defined and otherwise replaced by stubs that do nothing. The constructors compare
 * all field products with ours before setting usable_, and note_ records the outcome, so callers
 * check usable() before coding. Jerasure's cached rebuild also needs a successful prepare() first,
 * since rebuildPrepared() works from the erasure list, decoding matrix and source ids stored
 * there.
 */
#include "erasure_peers.h"

#include <cstring>

#ifdef RUXDI_BENCH_GF_COMPLETE
extern "C" {
#include <gf_complete.h>
}
#endif
#ifdef RUXDI_BENCH_JERASURE
extern "C" {
#include <jerasure.h>
}
#endif

namespace ruxbench {

#if defined(RUXDI_BENCH_GF_COMPLETE) || defined(RUXDI_BENCH_JERASURE)
namespace {

// Whether mul(a, b) equals our product for all 65,536 pairs of GF(2^8).
template <class Mul>
bool sameProducts(const Field& ours, Mul mul) {
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) {
            uint8_t r = 0;
            if (ruxsGFMul_8u(static_cast<uint8_t>(a), static_cast<uint8_t>(b), &r, ours.ctx()) !=
                ruxStatusOk)
                die("ruxsGFMul_8u failed");
            if (mul(a, b) != r) return false;
        }
    }
    return true;
}

#ifdef RUXDI_BENCH_JERASURE
// Jerasure takes mutable pointer arrays of char; it only reads what it does not write.
char** chars(uint8_t* const* p) { return reinterpret_cast<char**>(const_cast<uint8_t**>(p)); }
#endif

}  // namespace
#endif

#ifdef RUXDI_BENCH_GF_COMPLETE

struct GfCompletePeer::State {
    gf_t gf;
};

GfCompletePeer::GfCompletePeer(const Field& ours) : state_(new State) {
    if (ours.m() != 8) {
        // Dropping state_ keeps the destructor from calling gf_free on a gf_t that was never
        // initialised.
        state_.reset();
        note_ = "gf-complete: left out (the peers run GF(2^8) only)";
        return;
    }
    // gf-complete's own default for w = 8 (what Jerasure takes), and the gf_t used here
    // with the polynomial given explicitly.
    gf_t byDefault;
    // The result of this comparison goes only into the note; it does not decide whether the peer
    // is usable.
    const bool defaultOk = gf_init_easy(&byDefault, 8) != 0;
    const bool defaultSame =
        defaultOk && sameProducts(ours, [&](uint32_t a, uint32_t b) {
            return byDefault.multiply.w32(&byDefault, a, b);
        });
    if (defaultOk) gf_free(&byDefault, 0);
    if (gf_init_hard(&state_->gf, 8, GF_MULT_DEFAULT, GF_REGION_DEFAULT, GF_DIVIDE_DEFAULT,
                     0x11D, 0, 0, nullptr, nullptr) == 0) {
        state_.reset();
        note_ = "gf-complete: left out (gf_init_hard for w = 8, 0x11D failed)";
        return;
    }
    gf_t& gf = state_->gf;
    if (!sameProducts(ours, [&](uint32_t a, uint32_t b) { return gf.multiply.w32(&gf, a, b); })) {
        // state_ stays in place here: its gf_t is initialised, so the destructor must free it.
        note_ = "gf-complete: left out (its products with 0x11D differ from ours)";
        return;
    }
    usable_ = true;
    note_ = std::string("gf-complete: gf_t w = 8, polynomial 0x11D, all products equal ours; "
                        "its default w = 8 field ") +
            (defaultSame ? "is the same" : "differs");
}

GfCompletePeer::~GfCompletePeer() {
    if (state_) gf_free(&state_->gf, 0);
}

// state_ can be empty when usable() is false, so call this only on a usable peer. Row t starts at
// t * k: with k = 4, parity shard 2 takes its factors from entries 8 to 11.
void GfCompletePeer::encode(const std::vector<uint8_t>& matrix, int32_t k, int32_t d,
                            const uint8_t* const* data, uint8_t* const* parity,
                            int32_t len) const {
    gf_t* gf = &state_->gf;
    for (int32_t t = 0; t < d; ++t) {
        const uint8_t* row = matrix.data() + static_cast<size_t>(t) * static_cast<size_t>(k);
        for (int32_t i = 0; i < k; ++i) {
            // The last argument is the add flag: 0 for the first data shard replaces the old
            // parity bytes, 1 XORs later products onto them, so parity needs no clearing
            // beforehand.
            gf->multiply_region.w32(gf, const_cast<uint8_t*>(data[i]), parity[t], row[i], len,
                                    i > 0 ? 1 : 0);
        }
    }
}

#else

// The unique_ptr needs a complete State where the destructor is defined, hence the empty struct.
struct GfCompletePeer::State {};

GfCompletePeer::GfCompletePeer(const Field&)
    : note_("gf-complete: left out (built without libgf-complete-dev)") {}
GfCompletePeer::~GfCompletePeer() = default;
void GfCompletePeer::encode(const std::vector<uint8_t>&, int32_t, int32_t, const uint8_t* const*,
                            uint8_t* const*, int32_t) const {}

#endif

#ifdef RUXDI_BENCH_JERASURE

// The matrix bytes are widened to int because Jerasure takes int matrices. decoding_ holds k rows
// of k factors and dmIds_ the k source shards they apply to.
JerasurePeer::JerasurePeer(const Field& ours, const std::vector<uint8_t>& matrix, int32_t k,
                           int32_t d)
    : k_(k), d_(d), matrix_(matrix.begin(), matrix.end()),
      decoding_(static_cast<size_t>(k) * static_cast<size_t>(k)), dmIds_(static_cast<size_t>(k)) {
    if (ours.m() != 8) {
        note_ = "Jerasure: left out (the peers run GF(2^8) only)";
        return;
    }
    if (!sameProducts(ours, [](uint32_t a, uint32_t b) {
            return static_cast<uint32_t>(
                galois_single_multiply(static_cast<int>(a), static_cast<int>(b), 8));
        })) {
        note_ = "Jerasure: left out (its default w = 8 field is not ours)";
        return;
    }
    usable_ = true;
    note_ = "Jerasure: w = 8, its default field, all products equal ours";
}

void JerasurePeer::encode(uint8_t* const* data, uint8_t* const* parity, int32_t len) const {
    jerasure_matrix_encode(k_, d_, 8, const_cast<int*>(matrix_.data()), chars(data), chars(parity),
                           len);
}

bool JerasurePeer::decode(const std::vector<int32_t>& erased, uint8_t* const* data,
                          uint8_t* const* parity, int32_t len) const {
    std::vector<int> list(erased.begin(), erased.end());
    list.push_back(-1);
    // The 0 after the matrix is row_k_ones: Jerasure must not assume that the first parity row is
    // all ones.
    return jerasure_matrix_decode(k_, d_, 8, const_cast<int*>(matrix_.data()), 0, list.data(),
                                  chars(data), chars(parity), len) == 0;
}

// Indices must lie in 0 ... k+d-1, as they address flags directly. With k = 4, d = 2 and erased
// {1, 5}, flags becomes 0 1 0 0 0 1 and erasures_ becomes 1, 5, -1.
bool JerasurePeer::prepare(const std::vector<int32_t>& erased) {
    erasures_.assign(erased.begin(), erased.end());
    erasures_.push_back(-1);
    std::vector<int> flags(static_cast<size_t>(k_ + d_), 0);
    for (int32_t e : erased) flags[static_cast<size_t>(e)] = 1;
    return jerasure_make_decoding_matrix(k_, d_, 8, matrix_.data(), flags.data(),
                                         decoding_.data(), dmIds_.data()) == 0;
}

void JerasurePeer::rebuildPrepared(uint8_t* const* data, uint8_t* const* parity,
                                   int32_t len) const {
    int* dec = const_cast<int*>(decoding_.data());
    int* ids = const_cast<int*>(dmIds_.data());
    int* mat = const_cast<int*>(matrix_.data());
    // Data shards come first because the parity pass below reads all k of them. Row e of the
    // decoding matrix rebuilds data shard e from the shards named in ids; the -1 terminator fails
    // the tests in both loops.
    for (int e : erasures_) {
        if (e >= 0 && e < k_)
            jerasure_matrix_dotprod(k_, 8, dec + static_cast<size_t>(e) * static_cast<size_t>(k_),
                                    ids, e, chars(data), chars(parity), len);
    }
    // Null source ids mean data shards 0 ... k-1. For k = 4, shard 5 is parity row 1, which starts
    // at entry 4.
    for (int e : erasures_) {
        if (e >= k_)
            jerasure_matrix_dotprod(k_, 8, mat + static_cast<size_t>(e - k_) * static_cast<size_t>(k_),
                                    nullptr, e, chars(data), chars(parity), len);
    }
}

#else

JerasurePeer::JerasurePeer(const Field&, const std::vector<uint8_t>&, int32_t k, int32_t d)
    : k_(k), d_(d), note_("Jerasure: left out (built without libjerasure-dev)") {}
void JerasurePeer::encode(uint8_t* const*, uint8_t* const*, int32_t) const {}
bool JerasurePeer::decode(const std::vector<int32_t>&, uint8_t* const*, uint8_t* const*,
                          int32_t) const {
    return false;
}
bool JerasurePeer::prepare(const std::vector<int32_t>&) { return false; }
void JerasurePeer::rebuildPrepared(uint8_t* const*, uint8_t* const*, int32_t) const {}

#endif

}  // namespace ruxbench
