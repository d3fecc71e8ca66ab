// The primitivity test: documented cases, every monic binary polynomial of small degree
// against the order of x by an independent reference, degrees up to 32 and beyond, the
// knownIrreducible switch, argument checks, and its work memory under refusal.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "poly/poly_object.h"
#include "support/core_accounting.h"
#include "support/ref_binary_poly.h"
#include "support/ref_field.h"
#include "support/test_poly.h"

namespace {

using reftest::binCoeffs;
using reftest::binIrreducible;
using reftest::binPrimitive;
using reftest::Coeffs;
using reftest::TestPoly;

int32_t blockFigure(int32_t d) { return d + (sizeof(void*) == 8 ? 33 : 21); }

struct Outcome {
    RuxStatus status;
    int32_t flag;  // -1 when not written
};

class PolyPrimitive : public coretest::CoreAccounting {
protected:
    Outcome primitive(const Coeffs& c, int32_t knownIrreducible,
                      const RuxsGFContext_8u* field = nullptr) {
        TestPoly p(field != nullptr ? field : gf2.ctx(), static_cast<int32_t>(c.size()) - 1, c);
        int32_t flag = -1;
        const RuxStatus s = ruxsPolyGFPrimitive_8u(p, knownIrreducible, &flag);
        return {s, flag};
    }
    // GF(2), built by the reference arithmetic: the field of the binary polynomials.
    const reftest::RefField gf2{0x3, 1};
};

TEST_F(PolyPrimitive, DocumentedCases) {
    const struct {
        Coeffs c;
        int32_t flag;
    } cases[] = {
        {{1, 1, 1}, 1},
        {{1, 1, 0, 1}, 1},
        {{1, 0, 1, 1}, 1},
        {{1, 1, 0, 0, 1}, 1},
        {{1, 0, 0, 1, 1}, 1},
        {{1, 1, 1, 1, 1}, 0},  // x has order 5
        {{1, 0, 1, 0, 0, 1}, 1},
        {{1, 1, 0, 0, 0, 0, 1}, 1},
        {{1, 0, 1, 1, 1, 0, 0, 0, 1}, 1},
        {{1, 1, 0, 1, 1, 0, 0, 0, 1}, 0},  // x has order 51
        {{1, 1}, 0},                       // degree 1: x^1 is x, not 1
        {{0, 1}, 0},
        {{1, 0, 1}, 0},                    // reducible; x^3 mod f = x
    };
    for (const auto& tc : cases) {
        const Outcome o = primitive(tc.c, 1);
        EXPECT_EQ(o.status, ruxStatusOk);
        EXPECT_EQ(o.flag, tc.flag) << ::testing::PrintToString(tc.c);
    }
    const Outcome reducible = primitive({1, 0, 1}, 0);
    EXPECT_EQ(reducible.status, ruxStatusOk);
    EXPECT_EQ(reducible.flag, 0);
}

// Every monic binary polynomial of degree 2 ... 12, with the irreducibility test run
// first, against the order of x. Among the irreducible ones the counts are phi(2^d - 1)/d:
// 1, 2, 2, 6, 6, 18, 16 for d = 2 ... 8. With knownIrreducible = 1 every irreducible
// polynomial gives the same answer. (Degree 1 is a documented case: x^1 is never
// reduced, so x + 1, where x = 1 modulo f, is not taken as primitive.)
TEST_F(PolyPrimitive, AgreesWithTheOrderOfXUpToDegreeTwelve) {
    const int expectedCounts[] = {0, 0, 1, 2, 2, 6, 6, 18, 16, 48, 60, 176, 144};
    for (int d = 2; d <= 12; ++d) {
        int count = 0;
        for (uint64_t low = 0; low < (uint64_t{1} << d); ++low) {
            const uint64_t f = (uint64_t{1} << d) | low;
            const int32_t expected = binPrimitive(f) ? 1 : 0;
            const Outcome o = primitive(binCoeffs(f), 0);
            ASSERT_EQ(o.status, ruxStatusOk);
            ASSERT_EQ(o.flag, expected) << std::hex << f;
            if (binIrreducible(f)) {
                ASSERT_EQ(primitive(binCoeffs(f), 1).flag, expected) << std::hex << f;
            }
            count += o.flag;
        }
        EXPECT_EQ(count, expectedCounts[d]) << "degree " << d;
    }
}

// Irreducible polynomials of degree 13 ... 32, among them degrees where 2^d - 1 is prime
// (only x^(2^d - 1) is checked) and degree 32, whose exponent is 2^32 - 1.
TEST_F(PolyPrimitive, AgreesWithTheOrderOfXUpToDegreeThirtyTwo) {
    std::mt19937_64 rng(7);
    for (int d = 13; d <= 32; ++d) {
        int found = 0;
        while (found < 3) {
            const uint64_t f = (uint64_t{1} << d) | (rng() & ((uint64_t{1} << d) - 1)) | 1;
            if (!binIrreducible(f)) continue;
            ++found;
            const Outcome o = primitive(binCoeffs(f), 1);
            ASSERT_EQ(o.status, ruxStatusOk);
            EXPECT_EQ(o.flag, binPrimitive(f) ? 1 : 0) << std::hex << f;
        }
    }
    // The IEEE 802.3 CRC-32 generator and x^32 + x^22 + x^2 + x + 1 are primitive;
    // 0x1D8F16ADF is irreducible, but x's order is a proper divisor of 2^32 - 1.
    const struct {
        uint64_t f;
        int32_t flag;
    } known[] = {{0x104C11DB7u, 1}, {0x100400007u, 1}, {0x1D8F16ADFu, 0}, {0x80000009u, 1}};
    for (const auto& k : known) {
        EXPECT_EQ(primitive(binCoeffs(k.f), 0).flag, k.flag) << std::hex << k.f;
        EXPECT_EQ(binPrimitive(k.f) ? 1 : 0, k.flag) << std::hex << k.f;
    }
}

// knownIrreducible is honoured only when exactly 1: x^2 + x + 1 is reducible over GF(4),
// so the irreducibility test in that field refuses it, although x has order 3 modulo it.
TEST_F(PolyPrimitive, OnlyOneSkipsTheIrreducibilityTest) {
    const reftest::RefField gf4(0x7, 2);
    EXPECT_EQ(primitive({1, 1, 1}, 1, gf4.ctx()).flag, 1);
    for (int32_t known : {0, 2, -1}) EXPECT_EQ(primitive({1, 1, 1}, known, gf4.ctx()).flag, 0);
    EXPECT_EQ(primitive({1, 1, 0, 1}, 0, gf4.ctx()).flag, 1);

    // The irreducibility test's four blocks come before the three of the order test.
    coretest::reset();
    EXPECT_EQ(primitive({1, 1, 0, 0, 1}, 2).flag, 1);
    EXPECT_EQ(coretest::requests(), 7);
    coretest::reset();
    EXPECT_EQ(primitive({1, 1, 0, 0, 1}, 1).flag, 1);
    EXPECT_EQ(coretest::requests(), 3);
}

// Constants, and polynomials whose stored top coefficient is 0, are not primitive and
// need no order test; the irreducibility test still runs first when asked for.
TEST_F(PolyPrimitive, ConstantsAndZeroTopCoefficientAreNotPrimitive) {
    for (int32_t known : {0, 1}) {
        for (const Coeffs& c : {Coeffs{0}, Coeffs{1}}) {
            coretest::reset();
            const Outcome o = primitive(c, known);
            EXPECT_EQ(o.status, ruxStatusOk);
            EXPECT_EQ(o.flag, 0);
            EXPECT_EQ(coretest::requests(), 0);
        }
    }
    coretest::reset();
    EXPECT_EQ(primitive({1, 1, 1, 0}, 1).flag, 0);
    EXPECT_EQ(coretest::requests(), 0);
    // x^2 + x + 1 stored with degree 3 passes the irreducibility test (one step).
    const Outcome o = primitive({1, 1, 1, 0}, 0);
    EXPECT_EQ(o.status, ruxStatusOk);
    EXPECT_EQ(o.flag, 0);
    EXPECT_EQ(coretest::requests(), 4);
}

// Refusals: null, tag, coefficients outside {0, 1}, then a degree above 32 (the order
// test has no factor row and no 32-bit exponent there). Nothing written, no memory.
TEST_F(PolyPrimitive, RefusedArgumentsChangeNothing) {
    const reftest::RefField gf256(0x11D, 8);
    TestPoly good(gf2.ctx(), 4, {1, 1, 0, 0, 1});
    TestPoly spoilt(gf2.ctx(), 4, {1, 1, 0, 0, 1});
    spoilt.spoilTag();
    TestPoly two(gf2.ctx(), 4, {1, 1, 2, 0, 1});
    TestPoly over256(gf256.ctx(), 2, {1, 0x80, 1});
    Coeffs c33(34, 0);  // x^33 + x^13 + 1, primitive
    c33[0] = c33[13] = c33[33] = 1;
    TestPoly degree33(gf2.ctx(), 33, c33);
    const struct {
        const char* what;
        RuxsPolyGF_8u* poly;
        bool nullFlag;
        int32_t known;
        RuxStatus status;
    } cases[] = {
        {"null poly", nullptr, false, 1, ruxStatusNullPointer},
        {"null flag", good, true, 1, ruxStatusNullPointer},
        {"null flag, wrong tag", spoilt, true, 0, ruxStatusNullPointer},
        {"wrong tag", spoilt, false, 1, ruxStatusContextMismatch},
        {"coefficient 2", two, false, 1, ruxStatusOutOfRange},
        {"coefficient 2, irreducibility to test", two, false, 0, ruxStatusOutOfRange},
        {"an element of GF(256) that is not binary", over256, false, 1, ruxStatusOutOfRange},
        {"degree 33", degree33, false, 1, ruxStatusOutOfRange},
        {"degree 33, irreducibility to test", degree33, false, 0, ruxStatusOutOfRange},
    };
    for (const auto& tc : cases) {
        reftest::Guarded flag(sizeof(int32_t));
        const reftest::Unchanged unchanged({&good, &spoilt, &two, &over256, &degree33}, {&flag});
        int32_t* out = tc.nullFlag ? nullptr : reinterpret_cast<int32_t*>(flag.data());
        EXPECT_EQ(ruxsPolyGFPrimitive_8u(tc.poly, tc.known, out), tc.status) << tc.what;
        EXPECT_TRUE(unchanged.check()) << tc.what;
    }
    EXPECT_EQ(coretest::requests(), 0);
}

// Three blocks, A, B and P, of maximal degrees d, d and 2d.
TEST_F(PolyPrimitive, RequestsThreeWorkBlocks) {
    for (const Coeffs& c : {Coeffs{1, 1}, Coeffs{1, 0, 1, 1, 1, 0, 0, 0, 1}}) {
        coretest::reset();
        const int32_t d = static_cast<int32_t>(c.size()) - 1;
        primitive(c, 1);
        EXPECT_EQ(coretest::requestedLengths(),
                  (std::vector<int32_t>{blockFigure(d), blockFigure(d), blockFigure(2 * d)}))
            << "degree " << d;
    }
}

// Every request refused in turn. The irreducibility test's refusals leave the flag
// unwritten; the order test's own ones leave the 1 that settled irreducibility, so a
// caller must read the status first.
TEST_F(PolyPrimitive, RefusedRequestsGiveNoMemory) {
    const Coeffs f = {1, 1, 0, 0, 1};
    for (int32_t known : {1, 0}) {
        const int32_t total = known == 1 ? 3 : 7;
        for (int32_t n = 1; n <= total; ++n) {
            for (coretest::Fail mode : {coretest::Fail::Once, coretest::Fail::FromThenOn}) {
                coretest::reset();
                coretest::failRequest(n, mode);
                const Outcome o = primitive(f, known);
                EXPECT_EQ(o.status, ruxStatusNoMemory) << "known " << known << " request " << n;
                const bool inIrreducibilityTest = known != 1 && n <= 4;
                EXPECT_EQ(o.flag, inIrreducibilityTest ? -1 : 1) << "known " << known << " request " << n;
                EXPECT_EQ(coretest::liveBlocks(), 0);
                EXPECT_EQ(coretest::badReleases(), 0);
            }
        }
    }
}

}  // namespace
