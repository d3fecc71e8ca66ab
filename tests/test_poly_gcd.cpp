// Greatest common divisor: the worked GF(4) table, a gcd that divides both operands and is
// divisible by their known common factor, aliasing of the destination, and the refusals.
#include <gtest/gtest.h>

#include <random>

#include "support/test_poly.h"

namespace {

using reftest::Coeffs;
using reftest::kBad;
using reftest::kCap;
using reftest::kNull;
using reftest::kRange;
using reftest::kTag;
using reftest::RefField;
using reftest::TestPoly;
using reftest::Unchanged;

// GF(4) with x^2 + x + 1 and primitive element 2: 2*2 = 3, 2*3 = 1, 3*3 = 2.
TEST(PolyGCD, WorkedExamplesInGF4) {
    RefField f(0x7, 2);
    struct Case {
        Coeffs a, b, gcd;
    };
    const Case cases[] = {
        {{2, 2}, {1, 1}, {1, 1}},  // the first remainder is 0: b is the gcd
        {{1, 1}, {2, 2}, {2, 2}},  // the order of the operands changes the constant factor
        {{1, 1}, {2}, {2}},
        {{1, 0, 1}, {0, 1}, {1}},
        {{0}, {1, 1}, {1, 1}},
        {{1, 1}, {0}, {1, 1}},
        {{0}, {0}, {0}},
        {{0, 0, 0}, {1, 1, 0}, {1, 1}},  // stored leading zeros are lowered first
    };
    for (const Case& c : cases) {
        TestPoly a(f.ctx(), 4, c.a), b(f.ctx(), 4, c.b), dst(f.ctx(), 4, {3, 3, 3});
        ASSERT_EQ(ruxsPolyGFGCD_8u(a, b, dst), ruxStatusOk);
        EXPECT_EQ(dst.value(), c.gcd);
    }
}

TEST(PolyGCD, CapacityIsCheckedAgainstTheSmallerStoredDegree) {
    RefField f(0x11D, 8);
    TestPoly a(f.ctx(), 6, {1, 0, 0, 0, 0, 1});  // x^5 + 1
    TestPoly b(f.ctx(), 6, {0, 0, 0, 1});        // x^3
    TestPoly three(f.ctx(), 2, {7});
    Unchanged same({&three});
    EXPECT_EQ(ruxsPolyGFGCD_8u(a, b, three), kCap);
    EXPECT_TRUE(same.check());
    TestPoly four(f.ctx(), 3);
    ASSERT_EQ(ruxsPolyGFGCD_8u(a, b, four), ruxStatusOk);
    EXPECT_EQ(four.value(), (Coeffs{1}));
    // Stored degrees 5 and 3, both x + 1 in truth: capacity 4 is still required.
    TestPoly pa(f.ctx(), 6, {1, 1, 0, 0, 0, 0}), pb(f.ctx(), 6, {1, 1, 0, 0});
    EXPECT_EQ(ruxsPolyGFGCD_8u(pa, pb, three), kCap);
    ASSERT_EQ(ruxsPolyGFGCD_8u(pa, pb, four), ruxStatusOk);
    EXPECT_EQ(four.value(), (Coeffs{1, 1}));
}

// a = g*u and b = g*v: the gcd divides a and b, g divides the gcd, and writing it over
// either operand gives the same polynomial.
TEST(PolyGCD, DividesBothOperandsAndKeepsTheCommonFactor) {
    std::mt19937 rng(31);
    const std::pair<int, int> fields[] = {{0x7, 2}, {0x13, 4}, {0x11D, 8}};
    for (const auto& [poly, m] : fields) {
        RefField f(poly, m);
        for (int trial = 0; trial < 40; ++trial) {
            const Coeffs g = reftest::randomPoly(rng, f, trial % 5);
            if (g == Coeffs{0}) continue;
            const Coeffs u = reftest::randomPoly(rng, f, trial % 7);
            const Coeffs v = reftest::randomPoly(rng, f, (trial * 3) % 8);
            Coeffs ca = reftest::refMul(f, g, u);
            const Coeffs cb = reftest::refMul(f, g, v);
            ca.resize(ca.size() + static_cast<size_t>(trial % 2), 0);
            TestPoly a(f.ctx(), 20, ca), b(f.ctx(), 20, cb), d(f.ctx(), 20), r(f.ctx(), 20);
            ASSERT_EQ(ruxsPolyGFGCD_8u(a, b, d), ruxStatusOk);
            const Coeffs gcd = d.value();
            if (gcd != Coeffs{0}) {
                // A zero a stored with degree 1 comes back as it is stored.
                ASSERT_EQ(ruxsPolyGFMod_8u(a, d, r), ruxStatusOk);
                EXPECT_EQ(reftest::normalised(r.value()), (Coeffs{0}));
                ASSERT_EQ(ruxsPolyGFMod_8u(b, d, r), ruxStatusOk);
                EXPECT_EQ(r.value(), (Coeffs{0}));
                TestPoly gp(f.ctx(), 20, g);
                ASSERT_EQ(ruxsPolyGFMod_8u(d, gp, r), ruxStatusOk);
                EXPECT_EQ(r.value(), (Coeffs{0}));
            } else {
                EXPECT_EQ(reftest::normalised(ca), (Coeffs{0}));
                EXPECT_EQ(cb, (Coeffs{0}));
            }
            ASSERT_EQ(ruxsPolyGFGCD_8u(a, b, a), ruxStatusOk);
            EXPECT_EQ(a.value(), gcd);
            a.set(ca);
            ASSERT_EQ(ruxsPolyGFGCD_8u(a, b, b), ruxStatusOk);
            EXPECT_EQ(b.value(), gcd);
            EXPECT_TRUE(a.block().guardsIntact() && b.block().guardsIntact());
        }
    }
}

// Fields of one size with different field polynomials are served as they are; the
// destination takes the field of the working copy that held the result.
TEST(PolyGCD, DestinationTakesTheFieldOfThePolynomialHoldingTheResult) {
    RefField fa(0x13, 4);
    RefField fb(0x19, 4);
    TestPoly a(fa.ctx(), 4, {1, 1}), b(fb.ctx(), 4, {0}), dst(fb.ctx(), 4);
    // The first operand is zero: the loop ends on its first pass with V, the copy of a.
    ASSERT_EQ(ruxsPolyGFGCD_8u(b, a, dst), ruxStatusOk);
    EXPECT_EQ(dst.value(), (Coeffs{1, 1}));
    EXPECT_EQ(dst.get()->field, fa.ctx());
    TestPoly zero(fa.ctx(), 4), one(fb.ctx(), 4, {1});
    ASSERT_EQ(ruxsPolyGFGCD_8u(one, zero, dst), ruxStatusOk);
    EXPECT_EQ(dst.value(), (Coeffs{1}));
    EXPECT_EQ(dst.get()->field, fb.ctx());
}

TEST(PolyGCD, OperandsLoweredToDegree255AreServed) {
    RefField f(0x11D, 8);
    Coeffs big(300, 0);  // stored degree 299
    big[0] = 1;
    big[255] = 1;  // x^255 + 1, which x + 1 divides
    TestPoly a(f.ctx(), 299, big), b(f.ctx(), 4, {1, 1}), dst(f.ctx(), 4);
    ASSERT_EQ(ruxsPolyGFGCD_8u(a, b, dst), ruxStatusOk);
    EXPECT_EQ(dst.value(), (Coeffs{1, 1}));
}

// Each failing argument: null before tag before the stored-degree capacity, then operand
// degree above 255, a zero operand beside one too large for dst, a coefficient outside its
// field, fields of different sizes; each combined with a later failure to show the order.
TEST(PolyGCDChecks, FirstFailingCheckWinsAndNothingIsWritten) {
    RefField f16(0x13, 4);
    RefField f256(0x11D, 8);
    struct Blocks {
        TestPoly a, b, wrong, dst, small, huge, zero, bad, wide, other, otherDst;
        Blocks(const RuxsGFContext_8u* f16c, const RuxsGFContext_8u* f256c)
            : a(f16c, 300, {1, 2, 3, 4}),
              b(f16c, 6, {4, 5, 1}),
              wrong(f16c, 6, {1, 2, 3}),
              dst(f16c, 6),
              small(f16c, 1),
              huge(f16c, 300, Coeffs(257, 1)),  // degree 256
              zero(f16c, 6, {0, 0}),
              bad(f16c, 6, {0x10, 1, 1}),
              wide(f16c, 8, {0x10, 1, 1, 1, 1, 1, 1, 1}),  // degree 7, 0x10 outside
              other(f256c, 6, {0x40, 1}),
              otherDst(f256c, 6) {
            wrong.spoilTag();
        }
        Unchanged all() const {
            return Unchanged(
                {&a, &b, &wrong, &dst, &small, &huge, &zero, &bad, &wide, &other, &otherDst});
        }
    };
    using B = Blocks&;
    reftest::expectRefusals<Blocks>({
        {"null a", kNull, [](B k) { return ruxsPolyGFGCD_8u(nullptr, k.wrong, k.dst); }},
        {"null b", kNull, [](B k) { return ruxsPolyGFGCD_8u(k.wrong, nullptr, k.dst); }},
        {"null dst", kNull, [](B k) { return ruxsPolyGFGCD_8u(k.a, k.wrong, nullptr); }},
        {"wrong a", kTag, [](B k) { return ruxsPolyGFGCD_8u(k.wrong, k.a, k.small); }},
        {"wrong b", kTag, [](B k) { return ruxsPolyGFGCD_8u(k.a, k.wrong, k.small); }},
        {"wrong dst", kTag, [](B k) { return ruxsPolyGFGCD_8u(k.a, k.b, k.wrong); }},
        {"smaller stored degree too large, before degree 256", kCap,
         [](B k) { return ruxsPolyGFGCD_8u(k.huge, k.b, k.small); }},
        {"a above degree 255, before zero operand", kRange,
         [](B k) { return ruxsPolyGFGCD_8u(k.huge, k.zero, k.dst); }},
        {"b above degree 255", kRange,
         [](B k) { return ruxsPolyGFGCD_8u(k.zero, k.huge, k.dst); }},
        {"zero a, b too large for dst, before coefficients", kCap,
         [](B k) { return ruxsPolyGFGCD_8u(k.zero, k.wide, k.dst); }},
        {"zero b, a too large for dst, before coefficients", kCap,
         [](B k) { return ruxsPolyGFGCD_8u(k.wide, k.zero, k.dst); }},
        {"coefficient of a outside, before field sizes", kRange,
         [](B k) { return ruxsPolyGFGCD_8u(k.bad, k.other, k.dst); }},
        {"coefficient of b outside", kRange,
         [](B k) { return ruxsPolyGFGCD_8u(k.b, k.bad, k.dst); }},
        {"b of another size", kBad, [](B k) { return ruxsPolyGFGCD_8u(k.a, k.other, k.dst); }},
        {"a of another size", kBad, [](B k) { return ruxsPolyGFGCD_8u(k.other, k.a, k.dst); }},
        {"dst of another size", kBad,
         [](B k) { return ruxsPolyGFGCD_8u(k.a, k.b, k.otherDst); }},
    }, f16.ctx(), f256.ctx());
}

}  // namespace
