// Division and remainder: worked examples, a = q*b + r against the bit-serial reference,
// the degenerate divisors, and the check order.
#include <gtest/gtest.h>

#include <random>

#include "support/test_poly.h"

namespace {

using reftest::Coeffs;
using reftest::kNull;
using reftest::kTag;
using reftest::kCap;
using reftest::kRange;
using reftest::normalised;
using reftest::RefField;
using reftest::TestPoly;
using reftest::Unchanged;

struct DivCase {
    int fieldPoly;
    int m;
    Coeffs a, b, q, r;  // q and r as the division leaves them
};

TEST(PolyDivMod, WorkedExamples) {
    const DivCase cases[] = {
        {0x7, 2, {1, 0, 0, 1}, {1, 1}, {1, 1, 1}, {0}},
        {0x11D, 8, {1, 0, 0, 1}, {1, 1}, {1, 1, 1}, {0}},
        {0x11D, 8, {1, 0, 0, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 1}},
        {0x11D, 8, {1, 0, 1}, {2, 1}, {2, 1}, {5}},
        {0x11D, 8, {2, 3, 1}, {1, 1}, {2, 1}, {0}},
        // Division by the constant 2: each coefficient times 2^-1 = 0x8E.
        {0x11D, 8, {2, 4, 0x1D}, {2}, {1, 2, 0x80}, {0}},
        // The zero divisor gives zero results.
        {0x11D, 8, {7, 5, 3}, {0}, {0}, {0}},
        // A divisor of higher degree leaves a as it is stored, leading zeros kept.
        {0x11D, 8, {7, 5, 0}, {1, 2, 3, 4}, {0}, {7, 5, 0}},
        // A dividend stored with a zero top keeps the quotient's degree n - k.
        {0x11D, 8, {1, 0, 1, 0}, {2, 1}, {2, 1, 0}, {5}},
        // A divisor stored with zero leading coefficients is divided at its lowered degree.
        {0x11D, 8, {1, 0, 1}, {2, 1, 0, 0}, {2, 1}, {5}},
        {0x11D, 8, {7, 5, 3}, {0, 0, 0}, {0}, {0}},
    };
    for (const DivCase& c : cases) {
        RefField f(c.fieldPoly, c.m);
        TestPoly a(f.ctx(), 8, c.a), b(f.ctx(), 8, c.b), q(f.ctx(), 8), r(f.ctx(), 8);
        ASSERT_EQ(ruxsPolyGFDiv_8u(a, b, q, r), ruxStatusOk);
        EXPECT_EQ(q.value(), c.q);
        EXPECT_EQ(r.value(), c.r);
        TestPoly m(f.ctx(), 8, {9});
        ASSERT_EQ(ruxsPolyGFMod_8u(a, b, m), ruxStatusOk);
        EXPECT_EQ(m.value(), c.r);
    }
}

// a = q*b + r with deg r < deg b, checked with the reference product; dividends and
// divisors carry stored leading zeros; the remainder alone agrees with the division's.
TEST(PolyDivMod, QuotientTimesDivisorPlusRemainderIsTheDividend) {
    std::mt19937 rng(21);
    const std::pair<int, int> fields[] = {{0x3, 1}, {0x7, 2}, {0x13, 4}, {0x89, 7}, {0x11D, 8},
                                          {0x12B, 8}};
    for (const auto& [poly, m] : fields) {
        RefField f(poly, m);
        for (int trial = 0; trial < 60; ++trial) {
            const int n = trial % 13;
            const int k = 1 + (trial * 5) % 7;
            const Coeffs ca = reftest::randomPoly(rng, f, n, trial % 3);
            const Coeffs cb = reftest::randomPoly(rng, f, k, trial % 2);
            TestPoly a(f.ctx(), 20, ca), b(f.ctx(), 20, cb);
            TestPoly q(f.ctx(), std::max(0, static_cast<int>(ca.size()) - 1 - k));
            TestPoly r(f.ctx(), k);
            ASSERT_EQ(ruxsPolyGFDiv_8u(a, b, q, r), ruxStatusOk);
            if (static_cast<int>(ca.size()) - 1 >= k) {
                EXPECT_EQ(q.degree(), static_cast<int>(ca.size()) - 1 - k);
                EXPECT_LT(r.degree(), k);
            }
            EXPECT_EQ(reftest::refAdd(reftest::refMul(f, q.value(), normalised(cb)), r.value()),
                      normalised(ca));
            TestPoly r2(f.ctx(), k);
            ASSERT_EQ(ruxsPolyGFMod_8u(a, b, r2), ruxStatusOk);
            EXPECT_EQ(r2.value(), r.value());
        }
    }
}

TEST(PolyDivMod, ProductModuloAFactorIsZero) {
    std::mt19937 rng(22);
    RefField f(0x11D, 8);
    for (int trial = 0; trial < 40; ++trial) {
        TestPoly a(f.ctx(), 30, reftest::randomPoly(rng, f, trial % 10));
        TestPoly b(f.ctx(), 30, reftest::randomPoly(rng, f, 1 + trial % 12));
        TestPoly ab(f.ctx(), 30), r(f.ctx(), 30), q(f.ctx(), 30);
        ASSERT_EQ(ruxsPolyGFMul_8u(a, b, ab), ruxStatusOk);
        ASSERT_EQ(ruxsPolyGFMod_8u(ab, b, r), ruxStatusOk);
        EXPECT_EQ(r.value(), (Coeffs{0}));
        ASSERT_EQ(ruxsPolyGFDiv_8u(ab, b, q, r), ruxStatusOk);
        EXPECT_EQ(normalised(q.value()), normalised(a.value()));
    }
}

TEST(PolyDivMod, CapacitiesFollowTheDegrees) {
    RefField f(0x11D, 8);
    TestPoly a(f.ctx(), 8, {1, 2, 3, 4, 5, 6});  // degree 5
    TestPoly b(f.ctx(), 8, {1, 2, 1});           // degree 2
    TestPoly q4(f.ctx(), 3), q3(f.ctx(), 2), r3(f.ctx(), 2), r2(f.ctx(), 1);
    EXPECT_EQ(ruxsPolyGFDiv_8u(a, b, q4, r3), ruxStatusOk);  // q needs 4, r needs 3
    EXPECT_EQ(ruxsPolyGFDiv_8u(a, b, q3, r3), ruxStatusCapacityTooSmall);
    EXPECT_EQ(ruxsPolyGFDiv_8u(a, b, q4, r2), ruxStatusCapacityTooSmall);
    EXPECT_EQ(ruxsPolyGFMod_8u(a, b, r2), ruxStatusCapacityTooSmall);
    // A divisor above the dividend needs no quotient room beyond the zero polynomial.
    TestPoly big(f.ctx(), 8, {1, 1, 1, 1, 1, 1, 1});
    TestPoly q1(f.ctx(), 0), r7(f.ctx(), 6);
    EXPECT_EQ(ruxsPolyGFDiv_8u(a, big, q1, r7), ruxStatusOk);
    EXPECT_EQ(r7.value(), a.value());
    // The divisor's lowered degree sizes both: x + 2 stored with degree 3.
    TestPoly padded(f.ctx(), 8, {2, 1, 0, 0});
    TestPoly q5(f.ctx(), 4), r1(f.ctx(), 1);
    EXPECT_EQ(ruxsPolyGFDiv_8u(a, padded, q5, r1), ruxStatusOk);
    EXPECT_EQ(q5.degree(), 4);
}

// Both functions x each failing argument; a capacity failure comes before a coefficient
// outside the field, and b's coefficients are checked against a's field.
TEST(PolyDivModChecks, FirstFailingCheckWinsAndNothingIsWritten) {
    RefField f16(0x13, 4);
    RefField f256(0x11D, 8);
    struct Blocks {
        TestPoly a, b, wrong, q, r, smallQ, smallR, badA, bigB;
        Blocks(const RuxsGFContext_8u* f16c, const RuxsGFContext_8u* f256c)
            : a(f16c, 6, {1, 2, 3, 4, 5}),
              b(f16c, 6, {4, 5, 1}),
              wrong(f16c, 6, {1, 2, 3}),
              q(f16c, 6),
              r(f16c, 6),
              smallQ(f16c, 1),
              smallR(f16c, 1),
              badA(f16c, 6, {1, 2, 3, 4, 0x1F}),
              bigB(f256c, 6, {0x40, 5, 1}) {
            wrong.spoilTag();
        }
        Unchanged all() const {
            return Unchanged({&a, &b, &wrong, &q, &r, &smallQ, &smallR, &badA, &bigB});
        }
    };
    using B = Blocks&;
    reftest::expectRefusals<Blocks>({
        {"Div null a", kNull, [](B k) { return ruxsPolyGFDiv_8u(nullptr, k.wrong, k.q, k.r); }},
        {"Div null b", kNull, [](B k) { return ruxsPolyGFDiv_8u(k.wrong, nullptr, k.q, k.r); }},
        {"Div null q", kNull, [](B k) { return ruxsPolyGFDiv_8u(k.a, k.wrong, nullptr, k.r); }},
        {"Div null r", kNull, [](B k) { return ruxsPolyGFDiv_8u(k.a, k.wrong, k.q, nullptr); }},
        {"Div wrong a", kTag, [](B k) { return ruxsPolyGFDiv_8u(k.wrong, k.b, k.smallQ, k.r); }},
        {"Div wrong b", kTag, [](B k) { return ruxsPolyGFDiv_8u(k.a, k.wrong, k.smallQ, k.r); }},
        {"Div wrong q", kTag, [](B k) { return ruxsPolyGFDiv_8u(k.a, k.b, k.wrong, k.smallR); }},
        {"Div wrong r", kTag, [](B k) { return ruxsPolyGFDiv_8u(k.a, k.b, k.smallQ, k.wrong); }},
        {"Div small q", kCap, [](B k) { return ruxsPolyGFDiv_8u(k.badA, k.b, k.smallQ, k.r); }},
        {"Div small r", kCap, [](B k) { return ruxsPolyGFDiv_8u(k.badA, k.b, k.q, k.smallR); }},
        {"Div a outside", kRange, [](B k) { return ruxsPolyGFDiv_8u(k.badA, k.b, k.q, k.r); }},
        {"Div b outside a's field", kRange,
         [](B k) { return ruxsPolyGFDiv_8u(k.a, k.bigB, k.q, k.r); }},
        {"Mod null a", kNull, [](B k) { return ruxsPolyGFMod_8u(nullptr, k.wrong, k.r); }},
        {"Mod null b", kNull, [](B k) { return ruxsPolyGFMod_8u(k.wrong, nullptr, k.r); }},
        {"Mod null r", kNull, [](B k) { return ruxsPolyGFMod_8u(k.a, k.wrong, nullptr); }},
        {"Mod wrong a", kTag, [](B k) { return ruxsPolyGFMod_8u(k.wrong, k.b, k.smallR); }},
        {"Mod wrong b", kTag, [](B k) { return ruxsPolyGFMod_8u(k.a, k.wrong, k.smallR); }},
        {"Mod wrong r", kTag, [](B k) { return ruxsPolyGFMod_8u(k.badA, k.b, k.wrong); }},
        {"Mod small r", kCap, [](B k) { return ruxsPolyGFMod_8u(k.badA, k.b, k.smallR); }},
        {"Mod a outside", kRange, [](B k) { return ruxsPolyGFMod_8u(k.badA, k.b, k.r); }},
        {"Mod b outside a's field", kRange,
         [](B k) { return ruxsPolyGFMod_8u(k.a, k.bigB, k.r); }},
    }, f16.ctx(), f256.ctx());
}

}  // namespace
