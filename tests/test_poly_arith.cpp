// Polynomial sum, product, shifts, derivative and evaluation, against the bit-serial
// reference and the ring identities, with stored leading zeros and the aliasing allowed.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "support/test_poly.h"

namespace {

using reftest::Coeffs;
using reftest::kNull;
using reftest::kTag;
using reftest::kCap;
using reftest::kRange;
using reftest::kNeg;
using reftest::Guarded;
using reftest::normalised;
using reftest::RefField;
using reftest::TestPoly;
using reftest::Unchanged;

// Fields of every size class the tables have: GF(2), GF(4), GF(16), GF(128), GF(256).
struct FieldParams {
    // Bit i is the coefficient of x^i and the leading bit is included, so 0x13 (binary 10011)
    // stands for x^4 + x + 1.
    int poly;
    // Must be the position of the top set bit of poly: 4 for 0x13, 7 for 0x89. Nothing here
    // derives one from the other, so a new entry has to keep the two in step.
    int m;
};
constexpr FieldParams kFields[] = {{0x3, 1}, {0x7, 2}, {0x13, 4}, {0x89, 7}, {0x11D, 8}};

TEST(PolyAdd, ExamplesAndCapacityByStoredDegree) {
    // The second TestPoly argument below is the largest degree the block can hold, so 3 gives room
    // for four coefficients. Coefficients are listed from the constant term upwards.
    RefField f(0x11D, 8);
    TestPoly a(f.ctx(), 3, {1, 0, 0, 1});
    TestPoly b(f.ctx(), 3, {0, 1, 0, 1});
    TestPoly r(f.ctx(), 3);
    ASSERT_EQ(ruxsPolyGFAdd_8u(a, b, r), ruxStatusOk);
    // The x^3 terms cancel (1 xor 1 = 0) and the zeros above x are dropped, so two coefficients
    // are expected rather than four.
    EXPECT_EQ(r.value(), (Coeffs{1, 1}));
    // In a field of characteristic 2, subtraction is the same xor as addition. The zero polynomial
    // is expected as the single coefficient 0, not as an empty list.
    ASSERT_EQ(ruxsPolyGFSub_8u(a, a, r), ruxStatusOk);
    EXPECT_EQ(r.value(), (Coeffs{0}));
    // Capacity max(deg a, deg b) is refused although the sum is of degree 1.
    TestPoly three(f.ctx(), 2);
    EXPECT_EQ(ruxsPolyGFAdd_8u(a, b, three), ruxStatusCapacityTooSmall);
}

TEST(PolyAdd, MatchesReferenceWithLeadingZerosAndAliasing) {
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 rng(11);
    for (const FieldParams& fs : kFields) {
        RefField f(fs.poly, fs.m);
        for (int trial = 0; trial < 40; ++trial) {
            // The moduli 7 and 3 are coprime, so the first 21 trials already meet every pair of
            // these two arguments. The factor 5 below is coprime to 9 and makes the shape of b
            // vary differently from that of a.
            const Coeffs ca = reftest::randomPoly(rng, f, trial % 7, trial % 3);
            const Coeffs cb = reftest::randomPoly(rng, f, (trial * 5) % 9, trial % 2);
            // Computed from the plain coefficient lists, so it stays valid when the aliased calls
            // below overwrite a and b.
            const Coeffs want = reftest::refAdd(ca, cb);
            TestPoly a(f.ctx(), 12, ca);
            TestPoly b(f.ctx(), 12, cb);
            TestPoly r(f.ctx(), 12);
            ASSERT_EQ(ruxsPolyGFAdd_8u(a, b, r), ruxStatusOk);
            EXPECT_EQ(r.value(), want);
            // The operands are swapped on purpose: b - a equals a + b in characteristic 2, so the
            // same expected value serves both calls.
            ASSERT_EQ(ruxsPolyGFSub_8u(b, a, r), ruxStatusOk);
            EXPECT_EQ(r.value(), want);
            ASSERT_EQ(ruxsPolyGFAdd_8u(a, b, a), ruxStatusOk);  // r = a
            EXPECT_EQ(a.value(), want);
            // The previous call left the sum in a. Without this reset the next call would add b to
            // a + b and give back a's old value.
            a.set(ca);
            ASSERT_EQ(ruxsPolyGFAdd_8u(a, b, b), ruxStatusOk);  // r = b
            EXPECT_EQ(b.value(), want);
            // The call before wrote only to b, so a still holds its input here. Whatever that is,
            // adding it to itself cancels every coefficient.
            ASSERT_EQ(ruxsPolyGFAdd_8u(a, a, a), ruxStatusOk);  // r = a = b
            EXPECT_EQ(a.value(), (Coeffs{0}));
        }
    }
}

TEST(PolyMul, ExamplesAndZeroFactor) {
    RefField f(0x11D, 8);
    TestPoly a(f.ctx(), 1, {2, 1});
    TestPoly b(f.ctx(), 1, {4, 1});
    TestPoly r(f.ctx(), 2);
    // (2 + x)(4 + x) has constant term 2 * 4 = 8, which needs no reduction in this field, middle
    // coefficient 2 xor 4 = 6 and leading coefficient 1.
    ASSERT_EQ(ruxsPolyGFMul_8u(a, b, r), ruxStatusOk);
    EXPECT_EQ(r.value(), (Coeffs{8, 6, 1}));
    TestPoly zero(f.ctx(), 1, {0, 0});  // stored degree 1
    TestPoly two(f.ctx(), 1);
    // The capacity needed is the sum of the stored degrees, 1 + 1 = 2, even though the product is
    // zero. This destination holds degree 1 at most, so it is refused, while r with capacity 2 is
    // accepted next.
    EXPECT_EQ(ruxsPolyGFMul_8u(a, zero, two), ruxStatusCapacityTooSmall);
    ASSERT_EQ(ruxsPolyGFMul_8u(a, zero, r), ruxStatusOk);
    EXPECT_EQ(r.value(), (Coeffs{0}));
}

TEST(PolyMul, MatchesReferenceWithLeadingZerosAndAliasing) {
    std::mt19937 rng(12);
    for (const FieldParams& fs : kFields) {
        RefField f(fs.poly, fs.m);
        for (int trial = 0; trial < 40; ++trial) {
            const Coeffs ca = reftest::randomPoly(rng, f, trial % 9, trial % 3);
            const Coeffs cb = reftest::randomPoly(rng, f, (trial * 7) % 11, trial % 2);
            const Coeffs want = reftest::refMul(f, ca, cb);
            TestPoly a(f.ctx(), 30, ca);
            TestPoly b(f.ctx(), 30, cb);
            // Exactly the sum of the stored degrees, (size - 1) + (size - 1), which is the
            // smallest capacity accepted. Lists of 3 and 4 coefficients give 5. A multiplication
            // that asked for more, or wrote further, would show up here.
            TestPoly r(f.ctx(), static_cast<int32_t>(ca.size() + cb.size()) - 2);
            ASSERT_EQ(ruxsPolyGFMul_8u(a, b, r), ruxStatusOk);
            EXPECT_EQ(r.value(), want);
            // The destination may be either factor or both.
            ASSERT_EQ(ruxsPolyGFMul_8u(a, b, a), ruxStatusOk);
            EXPECT_EQ(a.value(), want);
            // a now holds the product and must be restored before it serves as a factor again. The
            // call after that overwrites b, which is why the last case squares a alone.
            a.set(ca);
            ASSERT_EQ(ruxsPolyGFMul_8u(a, b, b), ruxStatusOk);
            EXPECT_EQ(b.value(), want);
            ASSERT_EQ(ruxsPolyGFMul_8u(a, a, a), ruxStatusOk);
            EXPECT_EQ(a.value(), reftest::refMul(f, ca, ca));
        }
    }
}

TEST(PolyShift, ExamplesAndRoundTrip) {
    RefField f(0x11D, 8);
    TestPoly p(f.ctx(), 8, {1, 1});
    TestPoly r(f.ctx(), 8);
    // 1 + x moves up three places to x^3 + x^4, with zeros filling the vacated low positions.
    ASSERT_EQ(ruxsPolyGFShlC_8u(p, 3, r), ruxStatusOk);
    EXPECT_EQ(r.value(), (Coeffs{0, 0, 0, 1, 1}));
    ASSERT_EQ(ruxsPolyGFShlC_8u(p, 0, r), ruxStatusOk);
    EXPECT_EQ(r.value(), (Coeffs{1, 1}));
    TestPoly zero(f.ctx(), 8);
    // Shifting zero must yield the one-coefficient zero polynomial, not a run of five stored zeros
    // below another zero.
    ASSERT_EQ(ruxsPolyGFShlC_8u(zero, 5, r), ruxStatusOk);
    EXPECT_EQ(r.value(), (Coeffs{0}));

    TestPoly s(f.ctx(), 8, {1, 0, 0, 1, 1});
    // s is 1 + x^3 + x^4. A shift by 3 drops the three lowest coefficients and leaves 1 + x, a
    // shift by 4 leaves 1, and any count above the degree gives zero. INT32_MAX is a valid count
    // here, since a right shift never needs more room.
    const std::pair<int32_t, Coeffs> right[] = {{3, {1, 1}}, {4, {1}}, {5, {0}}, {INT32_MAX, {0}}};
    for (const auto& [n, want] : right) {
        ASSERT_EQ(ruxsPolyGFShrC_8u(s, n, r), ruxStatusOk) << n;
        EXPECT_EQ(r.value(), want) << n;
    }
    // In place both ways, with stored leading zeros: the result is normalised.
    std::mt19937 rng(13);
    // The stored degree stays small enough for capacity 12 after a shift of at most 3. With q as
    // both source and destination the two ranges overlap, so coefficients moved in the wrong order
    // would overwrite ones not yet read.
    for (int trial = 0; trial < 30; ++trial) {
        const Coeffs c = reftest::randomPoly(rng, f, trial % 6, trial % 3);
        const int32_t n = trial % 4;
        TestPoly q(f.ctx(), 12, c);
        ASSERT_EQ(ruxsPolyGFShlC_8u(q, n, q), ruxStatusOk);
        Coeffs shifted(static_cast<size_t>(n), 0);
        shifted.insert(shifted.end(), c.begin(), c.end());
        EXPECT_EQ(q.value(), normalised(shifted));
        // Shifting back by the same n drops exactly the zeros put in below, so the original
        // polynomial returns without its stored leading zeros.
        ASSERT_EQ(ruxsPolyGFShrC_8u(q, n, q), ruxStatusOk);
        EXPECT_EQ(q.value(), normalised(c));
        EXPECT_TRUE(q.block().guardsIntact());
    }
}

TEST(PolyShift, CountsNearTheIntegerLimitAreRefusedWithoutWrapping) {
    RefField f(0x11D, 8);
    TestPoly p(f.ctx(), 8, {1, 1});
    TestPoly r(f.ctx(), 8);
    // Captures both blocks before the refused calls. The check has to come before the successful
    // shift at the end, which does write r.
    Unchanged same({&p, &r});
    // The degree of p is 1, so 1 + INT32_MAX does not fit in an int32_t. With INT32_MAX - 1 the
    // new degree still fits but the coefficient count, one more, does not. A wrapped negative
    // value would pass a plain comparison with the capacity.
    EXPECT_EQ(ruxsPolyGFShlC_8u(p, INT32_MAX, r), ruxStatusCapacityTooSmall);
    EXPECT_EQ(ruxsPolyGFShlC_8u(p, INT32_MAX - 1, r), ruxStatusCapacityTooSmall);
    EXPECT_EQ(ruxsPolyGFShlC_8u(p, 8, r), ruxStatusCapacityTooSmall);
    // INT32_MIN has no positive counterpart in int32_t, so the sign must be tested directly rather
    // than by negating the count.
    EXPECT_EQ(ruxsPolyGFShlC_8u(p, INT32_MIN, r), ruxStatusNegativeShift);
    EXPECT_EQ(ruxsPolyGFShrC_8u(p, INT32_MIN, r), ruxStatusNegativeShift);
    EXPECT_TRUE(same.check());
    // The largest count that fits: 1 + 7 = 8 equals the capacity, while 8 was refused above.
    EXPECT_EQ(ruxsPolyGFShlC_8u(p, 7, r), ruxStatusOk);
    EXPECT_EQ(r.degree(), 8);
}

TEST(PolyDerive, ExamplesAndCapacityOfStoredDegree) {
    RefField f(0x11D, 8);
    // The term c x^i becomes i * c x^(i-1), and i counts modulo 2, so even powers vanish and odd
    // ones keep their coefficient. In the first case x and x^3 survive as 1 and x^2, giving {1, 0,
    // 1}.
    const std::pair<Coeffs, Coeffs> cases[] = {
        {{1, 1, 1, 1, 1}, {1, 0, 1}},
        {{1, 0, 1}, {0}},
        {{7}, {0}},
        {{3, 5, 9, 0, 0}, {5}},  // stored leading zeros; result normalised
    };
    for (const auto& [src, want] : cases) {
        TestPoly s(f.ctx(), 6, src);
        // deg src coefficients suffice: the derivative has degree deg src - 1 at most.
        TestPoly d(f.ctx(), std::max(0, static_cast<int32_t>(src.size()) - 2));
        // The destination is as tight as allowed: five source coefficients get capacity 3. For a
        // constant the size formula would give -1, hence the clamp to 0. The in-place call follows
        // last because it destroys s.
        ASSERT_EQ(ruxsPolyGFDerive_8u(s, d), ruxStatusOk);
        EXPECT_EQ(d.value(), want);
        ASSERT_EQ(ruxsPolyGFDerive_8u(s, s), ruxStatusOk);
        EXPECT_EQ(s.value(), want);
    }
}

TEST(PolyDerive, ProductRuleHolds) {
    std::mt19937 rng(14);
    for (const FieldParams& fs : kFields) {
        RefField f(fs.poly, fs.m);
        // Checks (ab)' = a'b + ab'. Both sides come from the functions under test, so this ties
        // product, derivative and sum to one another without the reference. Capacity 40 leaves
        // ample room for each product.
        for (int trial = 0; trial < 25; ++trial) {
            TestPoly a(f.ctx(), 40, reftest::randomPoly(rng, f, trial % 8, trial % 2));
            TestPoly b(f.ctx(), 40, reftest::randomPoly(rng, f, (trial * 3) % 10));
            TestPoly ab(f.ctx(), 40), dab(f.ctx(), 40), da(f.ctx(), 40), db(f.ctx(), 40);
            TestPoly t1(f.ctx(), 40), t2(f.ctx(), 40), sum(f.ctx(), 40);
            ASSERT_EQ(ruxsPolyGFMul_8u(a, b, ab), ruxStatusOk);
            ASSERT_EQ(ruxsPolyGFDerive_8u(ab, dab), ruxStatusOk);
            ASSERT_EQ(ruxsPolyGFDerive_8u(a, da), ruxStatusOk);
            ASSERT_EQ(ruxsPolyGFDerive_8u(b, db), ruxStatusOk);
            ASSERT_EQ(ruxsPolyGFMul_8u(da, b, t1), ruxStatusOk);
            ASSERT_EQ(ruxsPolyGFMul_8u(a, db, t2), ruxStatusOk);
            ASSERT_EQ(ruxsPolyGFAdd_8u(t1, t2, sum), ruxStatusOk);
            EXPECT_EQ(dab.value(), sum.value());
        }
    }
}

TEST(PolyValue, MatchesReferenceAtEveryElement) {
    std::mt19937 rng(15);
    for (const FieldParams& fs : kFields) {
        RefField f(fs.poly, fs.m);
        for (int trial = 0; trial < 6; ++trial) {
            const Coeffs c = reftest::randomPoly(rng, f, trial * 3, trial % 2);
            TestPoly p(f.ctx(), 20, c);
            for (int x = 0; x < f.q(); ++x) {
                // 0xEE lies outside every field here with fewer than 256 elements, so in those a
                // result that was never written cannot match the reference.
                uint8_t v = 0xEE;
                ASSERT_EQ(ruxsPolyGFValue_8u(p, static_cast<uint8_t>(x), &v), ruxStatusOk);
                EXPECT_EQ(v, reftest::refEval(f, c, static_cast<uint8_t>(x))) << x;
            }
        }
    }
    RefField f(0x11D, 8);
    TestPoly p(f.ctx(), 2, {9, 1, 1});
    uint8_t v = 0;
    // At x = 0 every term but the constant one vanishes, leaving 9.
    ASSERT_EQ(ruxsPolyGFValue_8u(p, 0, &v), ruxStatusOk);
    EXPECT_EQ(v, 9);
}

// Every function of this file x each failing argument. A null pointer beats a wrong tag,
// a wrong tag beats a bad count or capacity, a bad count beats a capacity, and a capacity
// beats a coefficient outside the field; the refused call writes nothing anywhere.
TEST(PolyArithChecks, FirstFailingCheckWinsAndNothingIsWritten) {
    // Two fields are needed so that one operand can hold a byte that is valid in its own field but
    // not in the field of the first factor.
    RefField f16(0x13, 4);
    RefField f256(0x11D, 8);
    struct Blocks {
        TestPoly a, b, wide, wrong, small, r, badA, bigB;
        Guarded out{1};
        Blocks(const RuxsGFContext_8u* f16c, const RuxsGFContext_8u* f256c)
            : a(f16c, 6, {1, 2, 3}),
              b(f16c, 6, {4, 5, 6, 7}),
              wide(f16c, 6, {1, 2, 3, 4, 5, 6, 7}),
              wrong(f16c, 6, {1, 2, 3}),
              small(f16c, 1),
              r(f16c, 8),
              badA(f16c, 6, {1, 0x10, 3}),     // 0x10 is not an element of GF(16)
              bigB(f256c, 6, {1, 0x20, 3}) {  // an element of GF(256), not of a's GF(16)
            // The block is first built like a and only then loses its tag, so the tag is the one
            // thing wrong with it.
            wrong.spoilTag();
        }
        // Covers each block and the output byte, not just the destination of one call, so a stray
        // write to a source is noticed as well.
        Unchanged all() const {
            return Unchanged({&a, &b, &wide, &wrong, &small, &r, &badA, &bigB}, {&out});
        }
    };
    using B = Blocks&;
    // Many rows carry a second, later fault to prove the order: a null pointer comes with a wrong
    // tag, and "Mul small r" also passes badA yet expects the capacity status. Capacities follow
    // stored degrees: "Mul r one short" needs 6 + 3 = 9 and r holds 8, and "Shr small dst" needs 3
    // - 1 = 2 and small holds 1. The value 16 is the first one outside GF(16). The contexts after
    // the table match the constructor parameters of Blocks.
    reftest::expectRefusals<Blocks>({
        {"Add null a", kNull, [](B k) { return ruxsPolyGFAdd_8u(nullptr, k.wrong, k.r); }},
        {"Add null b", kNull, [](B k) { return ruxsPolyGFAdd_8u(k.wrong, nullptr, k.r); }},
        {"Add null r", kNull, [](B k) { return ruxsPolyGFAdd_8u(k.a, k.wrong, nullptr); }},
        {"Add wrong a", kTag, [](B k) { return ruxsPolyGFAdd_8u(k.wrong, k.wide, k.small); }},
        {"Add wrong b", kTag, [](B k) { return ruxsPolyGFSub_8u(k.wide, k.wrong, k.small); }},
        {"Add wrong r", kTag, [](B k) { return ruxsPolyGFAdd_8u(k.a, k.b, k.wrong); }},
        {"Add small r", kCap, [](B k) { return ruxsPolyGFAdd_8u(k.a, k.b, k.small); }},
        {"Mul null a", kNull, [](B k) { return ruxsPolyGFMul_8u(nullptr, k.wrong, k.r); }},
        {"Mul null b", kNull, [](B k) { return ruxsPolyGFMul_8u(k.wrong, nullptr, k.r); }},
        {"Mul null r", kNull, [](B k) { return ruxsPolyGFMul_8u(k.a, k.wrong, nullptr); }},
        {"Mul wrong a", kTag, [](B k) { return ruxsPolyGFMul_8u(k.wrong, k.b, k.small); }},
        {"Mul wrong b", kTag, [](B k) { return ruxsPolyGFMul_8u(k.a, k.wrong, k.small); }},
        {"Mul wrong r", kTag, [](B k) { return ruxsPolyGFMul_8u(k.badA, k.b, k.wrong); }},
        {"Mul small r", kCap, [](B k) { return ruxsPolyGFMul_8u(k.badA, k.b, k.small); }},
        {"Mul r one short", kCap, [](B k) { return ruxsPolyGFMul_8u(k.wide, k.b, k.r); }},
        {"Mul a outside field", kRange, [](B k) { return ruxsPolyGFMul_8u(k.badA, k.b, k.r); }},
        {"Mul b outside a's field", kRange,
         [](B k) { return ruxsPolyGFMul_8u(k.a, k.bigB, k.r); }},
        {"Shl null src", kNull, [](B k) { return ruxsPolyGFShlC_8u(nullptr, -1, k.wrong); }},
        {"Shl null dst", kNull, [](B k) { return ruxsPolyGFShlC_8u(k.wrong, -1, nullptr); }},
        {"Shl wrong src", kTag, [](B k) { return ruxsPolyGFShlC_8u(k.wrong, -1, k.r); }},
        {"Shl wrong dst", kTag, [](B k) { return ruxsPolyGFShlC_8u(k.a, -1, k.wrong); }},
        {"Shl negative, small dst", kNeg, [](B k) { return ruxsPolyGFShlC_8u(k.a, -1, k.small); }},
        {"Shl small dst", kCap, [](B k) { return ruxsPolyGFShlC_8u(k.a, 1, k.small); }},
        {"Shr null src", kNull, [](B k) { return ruxsPolyGFShrC_8u(nullptr, -1, k.wrong); }},
        {"Shr null dst", kNull, [](B k) { return ruxsPolyGFShrC_8u(k.wrong, -1, nullptr); }},
        {"Shr wrong src", kTag, [](B k) { return ruxsPolyGFShrC_8u(k.wrong, -1, k.r); }},
        {"Shr wrong dst", kTag, [](B k) { return ruxsPolyGFShrC_8u(k.a, -1, k.wrong); }},
        {"Shr negative, small dst", kNeg, [](B k) { return ruxsPolyGFShrC_8u(k.b, -1, k.small); }},
        {"Shr small dst", kCap, [](B k) { return ruxsPolyGFShrC_8u(k.b, 1, k.small); }},
        {"Derive null src", kNull, [](B k) { return ruxsPolyGFDerive_8u(nullptr, k.wrong); }},
        {"Derive null dst", kNull, [](B k) { return ruxsPolyGFDerive_8u(k.wrong, nullptr); }},
        {"Derive wrong src", kTag, [](B k) { return ruxsPolyGFDerive_8u(k.wrong, k.small); }},
        {"Derive wrong dst", kTag, [](B k) { return ruxsPolyGFDerive_8u(k.b, k.wrong); }},
        {"Derive small dst", kCap, [](B k) { return ruxsPolyGFDerive_8u(k.b, k.small); }},
        {"Value null p", kNull,
         [](B k) { return ruxsPolyGFValue_8u(nullptr, 0xFF, k.out.data()); }},
        {"Value null result", kNull,
         [](B k) { return ruxsPolyGFValue_8u(k.wrong, 0, nullptr); }},
        {"Value wrong p", kTag,
         [](B k) { return ruxsPolyGFValue_8u(k.wrong, 0xFF, k.out.data()); }},
        {"Value point outside", kRange,
         [](B k) { return ruxsPolyGFValue_8u(k.a, 16, k.out.data()); }},
        {"Value coefficient outside", kRange,
         [](B k) { return ruxsPolyGFValue_8u(k.badA, 1, k.out.data()); }},
    }, f16.ctx(), f256.ctx());
}

// Operations that only move or add bytes take coefficients outside the field as they are.
TEST(PolyArith, ByteMovingOperationsDoNotExamineCoefficients) {
    RefField f(0x13, 4);
    // None of these bytes is an element of GF(16), whose elements are 0 to 15, so a range check on
    // coefficients in any call below would turn its status into an error.
    TestPoly p(f.ctx(), 6, {0x10, 0xF0, 0x33});
    TestPoly r(f.ctx(), 6);
    EXPECT_EQ(ruxsPolyGFAdd_8u(p, p, r), ruxStatusOk);
    EXPECT_EQ(ruxsPolyGFShlC_8u(p, 1, r), ruxStatusOk);
    EXPECT_EQ(r.value(), (Coeffs{0, 0x10, 0xF0, 0x33}));
    EXPECT_EQ(ruxsPolyGFShrC_8u(p, 1, r), ruxStatusOk);
    EXPECT_EQ(ruxsPolyGFDerive_8u(p, r), ruxStatusOk);
    // The x coefficient 0xF0 moves to position 0 unchanged, the x^2 term vanishes and the constant
    // is dropped.
    EXPECT_EQ(r.value(), (Coeffs{0xF0}));
}

}  // namespace
