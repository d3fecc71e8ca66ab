// Element arithmetic against the bit-serial reference multiplication, over every pair of
// elements of fields of each size, with primitive and non-primitive field polynomials;
// the order of argument checks; context sizes; the built-in field GF(2).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gf/gf_context.h"
#include "ruxdi.h"
#include "support/guarded.h"
#include "support/ref_field.h"

// The built-in GF(2) context is internal to the library (nothing but the header's
// functions is exported), so its constant definition is compiled into this test as well.
#include "gf/gf_binary_field.cpp"

namespace {

using reftest::refMul;
using reftest::RefField;

struct FieldCase {
    int poly;
    int m;
    uint8_t alpha;  // the smallest generator, which the reference field takes as alpha
};

// Primitive polynomials of each degree, and two irreducible but non-primitive ones, whose
// alpha (3) is not x: x^8+x^4+x^3+x+1 (0x11B) and x^4+x^3+x^2+x+1 (0x1F, x has order 5).
const FieldCase kFields[] = {
    {0x3, 1, 2},   {0x7, 2, 2},   {0xB, 3, 2},   {0x13, 4, 2},  {0x1F, 4, 3},
    {0x25, 5, 2},  {0x43, 6, 2},  {0x89, 7, 2},  {0x11D, 8, 2}, {0x11B, 8, 3},
};

std::string fieldName(const testing::TestParamInfo<FieldCase>& info) {
    // Appended piece by piece: a literal in front of a temporary string ("m" + ...) makes
    // GCC 12 at -O3 warn of an overlapping copy that cannot happen (-Wrestrict).
    std::string name = "m";
    name += std::to_string(info.param.m);
    name += "_poly";
    name += std::to_string(info.param.poly);
    return name;
}

// b^e by repeated bit-serial multiplication, e >= 0.
uint8_t refPow(uint8_t b, int64_t e, int poly, int m) {
    uint8_t x = 1;
    for (int64_t i = 0; i < e; ++i) x = refMul(x, b, poly, m);
    return x;
}

class GFArithField : public testing::TestWithParam<FieldCase> {
protected:
    GFArithField() : ref_(GetParam().poly, GetParam().m) {}
    const RuxsGFContext_8u* ctx() const { return ref_.ctx(); }
    int q() const { return ref_.q(); }
    int poly() const { return ref_.poly(); }
    int m() const { return ref_.m(); }
    // The generator of the multiplicative group: alpha, or 1 in GF(2), whose alpha (x)
    // is not an element.
    uint8_t generator() const { return m() == 1 ? 1 : GetParam().alpha; }

    RefField ref_;
};

TEST_P(GFArithField, ReferenceFieldUsesTheExpectedAlpha) {
    EXPECT_EQ(ctx()->primitive, GetParam().alpha);
}

TEST_P(GFArithField, AddSubNegAreExclusiveOrOverAllPairs) {
    for (int a = 0; a < q(); ++a) {
        uint8_t r = 0;
        ASSERT_EQ(ruxsGFNeg_8u(static_cast<uint8_t>(a), &r, ctx()), ruxStatusOk);
        EXPECT_EQ(r, a);
        for (int b = 0; b < q(); ++b) {
            const auto ua = static_cast<uint8_t>(a), ub = static_cast<uint8_t>(b);
            uint8_t sum = 0xEE, diff = 0xEE;
            ASSERT_EQ(ruxsGFAdd_8u(ua, ub, &sum, ctx()), ruxStatusOk);
            ASSERT_EQ(ruxsGFSub_8u(ua, ub, &diff, ctx()), ruxStatusOk);
            ASSERT_EQ(sum, a ^ b) << a << " + " << b;
            ASSERT_EQ(diff, sum) << a << " - " << b;
        }
    }
}

TEST_P(GFArithField, MulMatchesBitSerialProductOverAllPairs) {
    for (int a = 0; a < q(); ++a)
        for (int b = 0; b < q(); ++b) {
            const auto ua = static_cast<uint8_t>(a), ub = static_cast<uint8_t>(b);
            uint8_t r = 0xEE;
            ASSERT_EQ(ruxsGFMul_8u(ua, ub, &r, ctx()), ruxStatusOk);
            ASSERT_EQ(r, refMul(ua, ub, poly(), m())) << a << " * " << b;
        }
}

// (a / b) * b = a for every a and every b != 0, the product taken bit by bit.
TEST_P(GFArithField, DivIsInverseOfBitSerialProductOverAllPairs) {
    for (int a = 0; a < q(); ++a)
        for (int b = 1; b < q(); ++b) {
            const auto ua = static_cast<uint8_t>(a), ub = static_cast<uint8_t>(b);
            uint8_t r = 0xEE;
            ASSERT_EQ(ruxsGFDiv_8u(ua, ub, &r, ctx()), ruxStatusOk);
            ASSERT_LT(r, q());
            ASSERT_EQ(refMul(r, ub, poly(), m()), ua) << a << " / " << b;
        }
}

TEST_P(GFArithField, InvTimesElementIsOne) {
    for (int a = 1; a < q(); ++a) {
        uint8_t r = 0xEE;
        ASSERT_EQ(ruxsGFInv_8u(static_cast<uint8_t>(a), &r, ctx()), ruxStatusOk);
        ASSERT_LT(r, q());
        EXPECT_EQ(refMul(r, static_cast<uint8_t>(a), poly(), m()), 1) << a;
    }
}

TEST_P(GFArithField, ExpAlphaIsRepeatedProductOfAlphaAndOneAtTheTop) {
    for (int e = 0; e < q(); ++e) {
        uint8_t r = 0xEE;
        ASSERT_EQ(ruxsGFExpAlpha_8u(static_cast<uint8_t>(e), &r, ctx()), ruxStatusOk);
        EXPECT_EQ(r, refPow(generator(), e, poly(), m())) << e;
    }
    uint8_t top = 0;
    ASSERT_EQ(ruxsGFExpAlpha_8u(static_cast<uint8_t>(q() - 1), &top, ctx()), ruxStatusOk);
    EXPECT_EQ(top, 1);
}

// log a lies in 0 ... q - 2 and alpha^(log a) = a; distinct elements have distinct logs.
TEST_P(GFArithField, LogAlphaInvertsTheBitSerialPower) {
    std::vector<bool> seen(static_cast<size_t>(q()), false);
    for (int a = 1; a < q(); ++a) {
        uint8_t r = 0xEE;
        ASSERT_EQ(ruxsGFLogAlpha_8u(static_cast<uint8_t>(a), &r, ctx()), ruxStatusOk);
        ASSERT_LE(r, q() - 2);
        EXPECT_FALSE(seen[r]) << a;
        seen[r] = true;
        EXPECT_EQ(refPow(generator(), r, poly(), m()), a) << a;
    }
}

// a^e against repeated bit-serial products of a, the exponent reduced modulo q - 1 in
// 64-bit arithmetic: negative exponents, both ends of the 32-bit range, and the multiples
// of q - 1 around zero. 0^e is 0 for every e.
TEST_P(GFArithField, PowMatchesReducedBitSerialPowerForAll32BitExponents) {
    const int64_t n = q() - 1;
    std::vector<int32_t> exps = {0,       1,          2,          -1,      -2,  INT32_MIN,
                                 INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, 12345, -98765, 1 << 30};
    for (int64_t k = -2; k <= 2; ++k)
        for (int d = -1; d <= 1; ++d) exps.push_back(static_cast<int32_t>(k * n + d));
    for (int a = 0; a < q(); ++a)
        for (int32_t e : exps) {
            const auto ua = static_cast<uint8_t>(a);
            const int64_t reduced = ((e % n) + n) % n;
            const uint8_t expected = a == 0 ? 0 : refPow(ua, reduced, poly(), m());
            uint8_t r = 0xEE;
            ASSERT_EQ(ruxsGFPow_8u(ua, e, &r, ctx()), ruxStatusOk);
            ASSERT_EQ(r, expected) << a << "^" << e;
        }
}

TEST_P(GFArithField, PowMinusOneIsInverse) {
    for (int a = 1; a < q(); ++a) {
        uint8_t p = 0, inv = 0;
        ASSERT_EQ(ruxsGFPow_8u(static_cast<uint8_t>(a), -1, &p, ctx()), ruxStatusOk);
        ASSERT_EQ(ruxsGFInv_8u(static_cast<uint8_t>(a), &inv, ctx()), ruxStatusOk);
        EXPECT_EQ(p, inv) << a;
    }
}

// Every byte at or above q is refused by each element argument, and the result is not
// written; for m = 8 every byte is an element.
TEST_P(GFArithField, ElementsAtOrAboveQAreOutOfRange) {
    for (int bad = q(); bad < 256; ++bad) {
        const auto x = static_cast<uint8_t>(bad);
        uint8_t r = 0x5A;
        EXPECT_EQ(ruxsGFAdd_8u(x, 0, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFAdd_8u(0, x, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFSub_8u(1, x, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFNeg_8u(x, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFMul_8u(x, 1, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFMul_8u(1, x, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFDiv_8u(x, 1, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFDiv_8u(1, x, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFInv_8u(x, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFPow_8u(x, 3, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFExpAlpha_8u(x, &r, ctx()), ruxStatusOutOfRange);
        EXPECT_EQ(ruxsGFLogAlpha_8u(x, &r, ctx()), ruxStatusOutOfRange);
        ASSERT_EQ(r, 0x5A) << bad;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, GFArithField, testing::ValuesIn(kFields), fieldName);

// ---------------------------------------------------------------------------------------
// Check order: every operation against each failing argument, with guard bytes around the
// result byte. The first failing check is reported and nothing is written.
// ---------------------------------------------------------------------------------------

using ElementCall = RuxStatus (*)(uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* ctx);

struct ElementOp {
    const char* name;
    bool binary;  // b is an element argument
    ElementCall call;
};

// Unary operations ignore b; the power takes b as its exponent.
const ElementOp kOps[] = {
    {"Add", true, [](uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFAdd_8u(a, b, r, c); }},
    {"Sub", true, [](uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFSub_8u(a, b, r, c); }},
    {"Neg", false, [](uint8_t a, uint8_t, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFNeg_8u(a, r, c); }},
    {"Mul", true, [](uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFMul_8u(a, b, r, c); }},
    {"Div", true, [](uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFDiv_8u(a, b, r, c); }},
    {"Inv", false, [](uint8_t a, uint8_t, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFInv_8u(a, r, c); }},
    {"Pow", false, [](uint8_t a, uint8_t b, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFPow_8u(a, b, r, c); }},
    {"ExpAlpha", false, [](uint8_t a, uint8_t, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFExpAlpha_8u(a, r, c); }},
    {"LogAlpha", false, [](uint8_t a, uint8_t, uint8_t* r, const RuxsGFContext_8u* c) { return ruxsGFLogAlpha_8u(a, r, c); }},
};

enum class Ctx { Good, WrongTag, Null };

struct CheckCase {
    const char* what;
    bool nullResult;
    Ctx ctx;
    uint8_t a, b;
    RuxStatus expected;
};

class GFArithCheckOrder : public testing::TestWithParam<ElementOp> {
protected:
    GFArithCheckOrder() : ref_(0x13, 4) {
        wrongTag_ = *ref_.ctx();
        wrongTag_.tag = rux::kTagPoly;
    }
    const RuxsGFContext_8u* pick(Ctx c) const {
        return c == Ctx::Good ? ref_.ctx() : c == Ctx::WrongTag ? &wrongTag_ : nullptr;
    }
    // Runs one case and asserts its status and an untouched result byte and guards.
    void expectCase(const CheckCase& c) {
        reftest::Guarded out(1, 0x5A);
        const std::vector<uint8_t> before = out.snapshot();
        const std::vector<uint8_t> ctxBefore(reinterpret_cast<const uint8_t*>(ref_.ctx()),
                                             reinterpret_cast<const uint8_t*>(ref_.ctx()) +
                                                 rux::gfContextSize(4));
        const RuxStatus s = GetParam().call(c.a, c.b, c.nullResult ? nullptr : out.data(), pick(c.ctx));
        EXPECT_EQ(s, c.expected) << GetParam().name << ": " << c.what;
        EXPECT_TRUE(out.equals(before)) << GetParam().name << ": " << c.what;
        EXPECT_TRUE(out.guardsIntact()) << GetParam().name << ": " << c.what;
        EXPECT_EQ(std::memcmp(ctxBefore.data(), ref_.ctx(), ctxBefore.size()), 0);
    }

    RefField ref_;
    RuxsGFContext_8u wrongTag_;
};

TEST_P(GFArithCheckOrder, FirstFailingCheckIsReportedAndNothingWritten) {
    const ElementOp& op = GetParam();
    const uint8_t big = 16;  // first byte beyond GF(16)
    const std::vector<CheckCase> cases = {
        {"null result before wrong tag and range", true, Ctx::WrongTag, 0xFF, 0xFF, ruxStatusNullPointer},
        {"null result", true, Ctx::Good, 1, 1, ruxStatusNullPointer},
        {"null context before range", false, Ctx::Null, 0xFF, 0xFF, ruxStatusNullPointer},
        {"both null", true, Ctx::Null, 1, 1, ruxStatusNullPointer},
        {"wrong tag before range and domain", false, Ctx::WrongTag, big, 0, ruxStatusContextMismatch},
        {"wrong tag", false, Ctx::WrongTag, 1, 1, ruxStatusContextMismatch},
        {"a just above the field", false, Ctx::Good, big, 1, ruxStatusOutOfRange},
        {"a = 0xFF, before a zero divisor", false, Ctx::Good, 0xFF, 0, ruxStatusOutOfRange},
    };
    for (const CheckCase& c : cases) expectCase(c);
    if (op.binary) {
        expectCase({"b just above the field", false, Ctx::Good, 0, big, ruxStatusOutOfRange});
        expectCase({"b = 0xFF", false, Ctx::Good, 1, 0xFF, ruxStatusOutOfRange});
    }
}

TEST(GFArithCheckOrderDomain, ZeroDivisorZeroInverseAndLogOfZeroAreRefused) {
    RefField f(0x13, 4);
    struct DomainCase {
        const char* what;
        ElementCall call;
        uint8_t a, b;
        RuxStatus expected;
    };
    const DomainCase cases[] = {
        {"5 / 0", kOps[4].call, 5, 0, ruxStatusDivideByZero},
        {"0 / 0", kOps[4].call, 0, 0, ruxStatusDivideByZero},
        {"16 / 0 range first", kOps[4].call, 16, 0, ruxStatusOutOfRange},
        {"1 / 0 as inverse", kOps[5].call, 0, 0, ruxStatusDivideByZero},
        {"log 0", kOps[8].call, 0, 0, ruxStatusBadArgument},
    };
    for (const DomainCase& c : cases) {
        reftest::Guarded out(1, 0x5A);
        EXPECT_EQ(c.call(c.a, c.b, out.data(), f.ctx()), c.expected) << c.what;
        EXPECT_EQ(out.data()[0], 0x5A) << c.what;
        EXPECT_TRUE(out.guardsIntact()) << c.what;
    }
}

std::string opName(const testing::TestParamInfo<ElementOp>& op) { return op.param.name; }

INSTANTIATE_TEST_SUITE_P(Ops, GFArithCheckOrder, testing::ValuesIn(kOps), opName);

// ---------------------------------------------------------------------------------------
// Worked values, sizes and the built-in GF(2)
// ---------------------------------------------------------------------------------------

// GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1 and alpha = 2.
TEST(GFArithWorkedValues, Field11D) {
    RefField f(0x11D, 8);
    uint8_t r = 0;
    ASSERT_EQ(ruxsGFMul_8u(2, 0x80, &r, f.ctx()), ruxStatusOk);
    EXPECT_EQ(r, 0x1D);
    ASSERT_EQ(ruxsGFDiv_8u(0x1D, 2, &r, f.ctx()), ruxStatusOk);
    EXPECT_EQ(r, 0x80);
    ASSERT_EQ(ruxsGFInv_8u(1, &r, f.ctx()), ruxStatusOk);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(ruxsGFExpAlpha_8u(255, &r, f.ctx()), ruxStatusOk);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(ruxsGFLogAlpha_8u(1, &r, f.ctx()), ruxStatusOk);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(ruxsGFPow_8u(0, 0, &r, f.ctx()), ruxStatusOk);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(ruxsGFPow_8u(7, 256, &r, f.ctx()), ruxStatusOk);  // a^q = a
    EXPECT_EQ(r, 7);
    // 2^31 = 2^7 (mod 255), so alpha^INT32_MIN = alpha^(255 - 128) = alpha^127.
    uint8_t viaExp = 0;
    ASSERT_EQ(ruxsGFPow_8u(2, INT32_MIN, &r, f.ctx()), ruxStatusOk);
    ASSERT_EQ(ruxsGFExpAlpha_8u(127, &viaExp, f.ctx()), ruxStatusOk);
    EXPECT_EQ(r, viaExp);
}

TEST(GFGetSize, SizesForThePointerWidth) {
    // Header of five 32-bit slots and two pointers (with padding before the pointers on
    // 64-bit targets), then two tables of 2^m bytes each.
    const int32_t header = sizeof(void*) == 8 ? 40 : 28;
    for (int32_t m = 1; m <= 8; ++m) {
        int32_t size = -1;
        ASSERT_EQ(ruxsGFGetSize_8u(m, &size), ruxStatusOk);
        EXPECT_EQ(size, 2 * (1 << m) + header) << m;
    }
    int32_t size = 0;
    ASSERT_EQ(ruxsGFGetSize_8u(1, &size), ruxStatusOk);
    EXPECT_EQ(size, sizeof(void*) == 8 ? 44 : 32);
    ASSERT_EQ(ruxsGFGetSize_8u(8, &size), ruxStatusOk);
    EXPECT_EQ(size, sizeof(void*) == 8 ? 552 : 540);
}

TEST(GFGetSize, RefusesNullAndDegreesOutsideOneToEight) {
    EXPECT_EQ(ruxsGFGetSize_8u(0, nullptr), ruxStatusNullPointer);
    EXPECT_EQ(ruxsGFGetSize_8u(4, nullptr), ruxStatusNullPointer);
    for (int32_t m : {0, 9, -1, INT32_MIN, INT32_MAX}) {
        int32_t size = 0x12345678;
        EXPECT_EQ(ruxsGFGetSize_8u(m, &size), ruxStatusOutOfRange) << m;
        EXPECT_EQ(size, 0x12345678) << m;
    }
}

// The built-in GF(2): a valid field context whose tables agree with the reference GF(2),
// apart from its primitive element x, which only stands for the polynomial.
TEST(GFBinaryField, MatchesReferenceGF2AndComputes) {
    const RuxsGFContext_8u& bf = rux::BinaryField;
    RefField ref(0x3, 1);
    EXPECT_EQ(bf.tag, rux::kTagField);
    EXPECT_EQ(bf.m, 1);
    EXPECT_EQ(bf.q, 2);
    EXPECT_EQ(bf.fieldPoly, 3);
    EXPECT_EQ(bf.primitive, 2);
    EXPECT_EQ(std::memcmp(bf.expTable, ref.ctx()->expTable, 2), 0);
    EXPECT_EQ(std::memcmp(bf.logTable, ref.ctx()->logTable, 2), 0);
    uint8_t r = 0;
    ASSERT_EQ(ruxsGFMul_8u(1, 1, &r, &bf), ruxStatusOk);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(ruxsGFDiv_8u(1, 1, &r, &bf), ruxStatusOk);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(ruxsGFInv_8u(1, &r, &bf), ruxStatusOk);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(ruxsGFAdd_8u(1, 1, &r, &bf), ruxStatusOk);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(ruxsGFPow_8u(1, INT32_MIN, &r, &bf), ruxStatusOk);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(ruxsGFMul_8u(2, 1, &r, &bf), ruxStatusOutOfRange);
}

}  // namespace
