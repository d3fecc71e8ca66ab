/*
 * Builds polynomial operands in guarded buffers, detects writes to watched blocks and computes
 * polynomial results coefficient by coefficient for comparison with the library. A block has to be
 * initialised before coefficients are stored in it, so the constructor taking coefficients
 * delegates to the initialising one first. Unchanged pairs each block pointer with the snapshot at
 * the same index. The reference functions work on plain vectors indexed by exponent and need no
 * library block.
 */
#include "support/test_poly.h"

#include <algorithm>

namespace reftest {

TestPoly::TestPoly(const RuxsGFContext_8u* field, int32_t maxDegree)
    : block_(static_cast<size_t>(rux::polySize(maxDegree))) {
    const RuxStatus s = ruxsPolyGFInit_8u(field, maxDegree, get());
    EXPECT_EQ(s, ruxStatusOk) << "test polynomial of maximum degree " << maxDegree;
}

TestPoly::TestPoly(const RuxsGFContext_8u* field, int32_t maxDegree, const Coeffs& c)
    : TestPoly(field, maxDegree) {
    set(c);
}

void TestPoly::set(const Coeffs& c) {
    const RuxStatus s = ruxsPolyGFSetCoeffs_8u(c.data(), static_cast<int32_t>(c.size()) - 1, get());
    EXPECT_EQ(s, ruxStatusOk) << "storing " << c.size() << " coefficients";
}

Coeffs TestPoly::value() const {
    const RuxsPolyGF_8u* p = get();
    return Coeffs(p->coeffs, p->coeffs + p->degree + 1);
}

Unchanged::Unchanged(std::initializer_list<const TestPoly*> polys,
                     std::initializer_list<const Guarded*> buffers) {
    // Polynomials come before buffers, so the block number in a failure message counts through
    // both lists in that order. The pointers are kept, so the blocks must outlive this object.
    for (const TestPoly* p : polys) blocks_.push_back(&p->block());
    for (const Guarded* g : buffers) blocks_.push_back(g);
    for (const Guarded* g : blocks_) before_.push_back(g->snapshot());
}

::testing::AssertionResult Unchanged::check() const {
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (!blocks_[i]->equals(before_[i]))
            return ::testing::AssertionFailure() << "block " << i << " was written";
        if (!blocks_[i]->guardsIntact())
            return ::testing::AssertionFailure() << "guard bytes of block " << i << " were written";
    }
    return ::testing::AssertionSuccess();
}

Coeffs normalised(Coeffs c) {
    while (c.size() > 1 && c.back() == 0) c.pop_back();
    return c;
}

Coeffs refAdd(const Coeffs& a, const Coeffs& b) {
    Coeffs r(std::max(a.size(), b.size()), 0);
    for (size_t i = 0; i < a.size(); ++i) r[i] ^= a[i];
    for (size_t i = 0; i < b.size(); ++i) r[i] = static_cast<uint8_t>(r[i] ^ b[i]);
    return normalised(r);
}

Coeffs refMul(const RefField& f, const Coeffs& a, const Coeffs& b) {
    // Degrees add: 3 entries times 2 entries give 3 + 2 - 1 = 4 coefficients. Both operands need
    // at least one entry.
    Coeffs r(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            r[i + j] = static_cast<uint8_t>(r[i + j] ^ refMul(a[i], b[j], f.poly(), f.m()));
    return normalised(r);
}

uint8_t refEval(const RefField& f, const Coeffs& p, uint8_t x) {
    uint8_t v = 0;
    uint8_t power = 1;
    for (uint8_t c : p) {
        // power holds x^i for the coefficient at index i; starting from 1 makes the constant term
        // count even at x = 0.
        v = static_cast<uint8_t>(v ^ refMul(c, power, f.poly(), f.m()));
        power = refMul(power, x, f.poly(), f.m());
    }
    return v;
}

Coeffs randomPoly(std::mt19937& rng, const RefField& f, int degree, int leadingZeros) {
    std::uniform_int_distribution<int> any(0, f.q() - 1);
    std::uniform_int_distribution<int> nonzero(1, f.q() - 1);
    Coeffs c(static_cast<size_t>(degree + 1 + leadingZeros), 0);
    for (int i = 0; i < degree; ++i) c[static_cast<size_t>(i)] = static_cast<uint8_t>(any(rng));
    // At degree 0 a zero is allowed, so the zero polynomial can be drawn too.
    c[static_cast<size_t>(degree)] = static_cast<uint8_t>(degree > 0 ? nonzero(rng) : any(rng));
    return c;
}

}  // namespace reftest
