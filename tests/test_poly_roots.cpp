// Root search: the worked GF(4) table, products of known linear factors, the early stop,
// and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/test_poly.h"

namespace {

using reftest::Coeffs;
using reftest::kNull;
using reftest::kRange;
using reftest::kTag;
using reftest::Guarded;
using reftest::RefField;
using reftest::TestPoly;
using reftest::Unchanged;

// Runs the search with a guarded roots array; returns the roots found, and checks that
// the positions beyond them were not written.
Coeffs findRoots(TestPoly& p, size_t room) {
    Guarded roots(room);
    int32_t count = -1;
    EXPECT_EQ(ruxsPolyGFRoots_8u(p, roots.data(), &count), ruxStatusOk);
    EXPECT_TRUE(roots.guardsIntact());
    if (count < 0) return {};
    for (size_t i = static_cast<size_t>(count); i < room; ++i)
        EXPECT_EQ(roots.data()[i], Guarded::kFill) << "position " << i << " written";
    return Coeffs(roots.data(), roots.data() + count);
}

TEST(PolyRoots, WorkedExamplesInGF4) {
    RefField f(0x7, 2);
    struct Case {
        Coeffs poly, roots;
    };
    const Case cases[] = {
        {{1, 1, 1}, {2, 3}},
        {{1, 0, 1}, {1}},  // (x + 1)^2: a repeated root is reported once
        {{0, 1, 1}, {1}},  // x(x + 1): the root 0 is not searched
        {{1, 0, 0, 1}, {1, 2, 3}},
        {{0}, {}},  // stored degree 0, the zero polynomial included
        {{3}, {}},
        {{0, 0, 0, 0}, {1, 2, 3}},  // every candidate is a root; stops at the stored degree
        {{1, 1, 0, 0}, {1}},
        {{2, 1, 1}, {}},  // x^2 + x + 2 has no root in GF(4)
    };
    for (const Case& c : cases) {
        TestPoly p(f.ctx(), 5, c.poly);
        EXPECT_EQ(findRoots(p, 3), c.roots);
    }
}

TEST(PolyRoots, SearchStopsAtTheStoredDegree) {
    RefField f(0x11D, 8);
    // The zero polynomial stored with degree 2 has every candidate as a root.
    TestPoly zero(f.ctx(), 4, {0, 0, 0});
    EXPECT_EQ(findRoots(zero, 2), (Coeffs{1, 2}));
    // (x + 5)(x + 7): the search ends at 7 with both roots known.
    TestPoly p(f.ctx(), 4, reftest::refMul(f, {5, 1}, {7, 1}));
    EXPECT_EQ(findRoots(p, 2), (Coeffs{5, 7}));
    // GF(2) has the single candidate 1.
    RefField f2(0x3, 1);
    TestPoly q(f2.ctx(), 4, {1, 1});
    EXPECT_EQ(findRoots(q, 1), (Coeffs{1}));
    TestPoly none(f2.ctx(), 4, {1, 1, 1});
    EXPECT_EQ(findRoots(none, 2), (Coeffs{}));
}

// A product of distinct known linear factors and a nonzero constant, sometimes times x,
// has exactly those nonzero roots, in increasing order.
TEST(PolyRoots, ProductOfLinearFactorsHasExactlyThoseRoots) {
    std::mt19937 rng(41);
    const std::pair<int, int> fields[] = {{0x13, 4}, {0x89, 7}, {0x11D, 8}};
    for (const auto& [poly, m] : fields) {
        RefField f(poly, m);
        for (int trial = 0; trial < 20; ++trial) {
            Coeffs elements;
            for (int e = 1; e < f.q(); ++e) elements.push_back(static_cast<uint8_t>(e));
            std::shuffle(elements.begin(), elements.end(), rng);
            elements.resize(static_cast<size_t>(1 + trial % 8));
            Coeffs product{static_cast<uint8_t>(1 + trial % (f.q() - 1))};
            for (uint8_t r : elements) product = reftest::refMul(f, product, {r, 1});
            if (trial % 3 == 0) product = reftest::refMul(f, product, {0, 1});
            std::sort(elements.begin(), elements.end());
            TestPoly p(f.ctx(), 20, product);
            EXPECT_EQ(findRoots(p, elements.size() + 1), elements);
        }
    }
}

TEST(PolyRootsChecks, FirstFailingCheckWinsAndNothingIsWritten) {
    RefField f16(0x13, 4);
    struct Blocks {
        TestPoly good, wrong, bad;
        Guarded roots{8};
        Guarded count{4};
        explicit Blocks(const RuxsGFContext_8u* f)
            : good(f, 4, {1, 0, 1}), wrong(f, 4, {1, 0x10, 1}), bad(f, 4, {1, 0x10, 1}) {
            wrong.spoilTag();
        }
        Unchanged all() const { return Unchanged({&good, &wrong, &bad}, {&roots, &count}); }
        int32_t* countPtr() { return reinterpret_cast<int32_t*>(count.data()); }
    };
    using B = Blocks&;
    reftest::expectRefusals<Blocks>({
        {"null poly", kNull,
         [](B k) { return ruxsPolyGFRoots_8u(nullptr, k.roots.data(), k.countPtr()); }},
        {"null roots", kNull,
         [](B k) { return ruxsPolyGFRoots_8u(k.wrong, nullptr, k.countPtr()); }},
        {"null count", kNull,
         [](B k) { return ruxsPolyGFRoots_8u(k.wrong, k.roots.data(), nullptr); }},
        {"wrong tag, coefficient outside", kTag,
         [](B k) { return ruxsPolyGFRoots_8u(k.wrong, k.roots.data(), k.countPtr()); }},
        {"coefficient outside", kRange,
         [](B k) { return ruxsPolyGFRoots_8u(k.bad, k.roots.data(), k.countPtr()); }},
    }, f16.ctx());
}

}  // namespace
