// Polynomial test support: a polynomial block in a guard-byte buffer, initialised by the
// library and filled and read back as coefficient vectors; snapshots that prove a refused
// call changed nothing; and reference polynomial arithmetic over the bit-serial field, as
// an oracle independent of the library's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

#include "poly/poly_object.h"
#include "support/guarded.h"
#include "support/ref_field.h"

namespace reftest {

using Coeffs = std::vector<uint8_t>;  // coefficient of x^i at index i

class TestPoly {
public:
    // A block of maximum degree maxDegree over field, holding the zero polynomial.
    TestPoly(const RuxsGFContext_8u* field, int32_t maxDegree);
    // The same, then c stored with degree c.size() - 1, as given (not lowered).
    TestPoly(const RuxsGFContext_8u* field, int32_t maxDegree, const Coeffs& c);
    TestPoly(const TestPoly&) = delete;
    TestPoly& operator=(const TestPoly&) = delete;

    RuxsPolyGF_8u* get() { return reinterpret_cast<RuxsPolyGF_8u*>(block_.data()); }
    const RuxsPolyGF_8u* get() const {
        return reinterpret_cast<const RuxsPolyGF_8u*>(block_.data());
    }
    operator RuxsPolyGF_8u*() { return get(); }

    // Stores c with degree c.size() - 1 (not lowered).
    void set(const Coeffs& c);
    // Overwrites the tag with another kind's, as a caller passing the wrong block would.
    void spoilTag() { get()->tag = rux::kTagEncoder; }
    int32_t degree() const { return get()->degree; }
    // coeffs[0 ... degree].
    Coeffs value() const;

    const Guarded& block() const { return block_; }

private:
    Guarded block_;
};

// Snapshots of blocks taken at construction. Each check says whether every block is byte
// for byte as it was, guard bytes included.
class Unchanged {
public:
    Unchanged(std::initializer_list<const TestPoly*> polys,
              std::initializer_list<const Guarded*> buffers = {});
    ::testing::AssertionResult check() const;

private:
    std::vector<const Guarded*> blocks_;
    std::vector<std::vector<uint8_t>> before_;
};

// Short names for the statuses of the check-order tables.
inline constexpr RuxStatus kNull = ruxStatusNullPointer;
inline constexpr RuxStatus kTag = ruxStatusContextMismatch;
inline constexpr RuxStatus kCap = ruxStatusCapacityTooSmall;
inline constexpr RuxStatus kRange = ruxStatusOutOfRange;
inline constexpr RuxStatus kBad = ruxStatusBadArgument;
inline constexpr RuxStatus kNeg = ruxStatusNegativeShift;

// One row of a check-order table: a call on freshly built blocks and the status it must
// return.
template <typename Blocks>
struct Refusal {
    const char* what;
    RuxStatus expected;
    std::function<RuxStatus(Blocks&)> call;
};

// Runs each row on Blocks(args...) built anew: the call must return the row's status and
// leave every block that Blocks::all() snapshots byte for byte as it was.
template <typename Blocks, typename... Args>
void expectRefusals(const std::vector<Refusal<Blocks>>& rows, const Args&... args) {
    for (const Refusal<Blocks>& row : rows) {
        Blocks k(args...);
        const Unchanged same = k.all();
        EXPECT_EQ(row.call(k), row.expected) << row.what;
        EXPECT_TRUE(same.check()) << row.what;
    }
}

// c with its leading zeros removed, one entry kept at least.
Coeffs normalised(Coeffs c);

// Reference arithmetic over the bit-serial field of f; results normalised.
Coeffs refAdd(const Coeffs& a, const Coeffs& b);
Coeffs refMul(const RefField& f, const Coeffs& a, const Coeffs& b);
uint8_t refEval(const RefField& f, const Coeffs& p, uint8_t x);

// degree + 1 random elements of f with a nonzero leading one (for degree > 0), followed by
// leadingZeros zero coefficients.
Coeffs randomPoly(std::mt19937& rng, const RefField& f, int degree, int leadingZeros = 0);

}  // namespace reftest
