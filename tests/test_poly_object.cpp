// The polynomial object: sizing, initialisation, storing coefficients and the degree,
// reporting its parts, copying; each refusal leaves every block as it was.
#include <gtest/gtest.h>

#include <climits>

#include "support/test_poly.h"

namespace {

using reftest::Coeffs;
using reftest::kBad;
using reftest::kCap;
using reftest::kNull;
using reftest::kTag;
using reftest::Guarded;
using reftest::RefField;
using reftest::TestPoly;
using reftest::Unchanged;

// Header bytes: five 32-bit slots with 32-bit pointers, natural alignment with 64-bit ones.
constexpr int32_t kHeader = sizeof(void*) == 8 ? 32 : 20;

// The size grows by one byte a coefficient, and a polynomial of degree d has d + 1 of them. With
// 64-bit pointers degree 255 therefore needs 32 + 255 + 1 = 288 bytes. The loop takes in both ends
// of the accepted range, 0 and kPolyMaxDegree.
TEST(PolyGetSize, HeaderPlusOneByteADegree) {
    for (int32_t d : {0, 1, 255, 1000, rux::kPolyMaxDegree}) {
        int32_t size = -1;
        ASSERT_EQ(ruxsPolyGFGetSize_8u(d, &size), ruxStatusOk) << d;
        EXPECT_EQ(size, kHeader + d + 1) << d;
    }
    // Degree 0 still needs room for its constant term. These totals are written out as literals,
    // so they also pin kHeader itself, which the loop above takes for granted.
    int32_t size = 0;
    ruxsPolyGFGetSize_8u(0, &size);
    EXPECT_EQ(size, sizeof(void*) == 8 ? 33 : 21);
}

TEST(PolyGetSize, RefusesNullNegativeAndOversizedDegrees) {
    struct Case {
        int32_t d;
        bool nullSize;
        RuxStatus expected;
    };
    // The first row fails two checks at once, a null result pointer and degree -1, and so fixes
    // that the pointer is checked first. The others sit just outside the range and at the int32_t
    // extremes, where computing the size before checking the degree could overflow.
    const Case cases[] = {
        {-1, true, ruxStatusNullPointer},
        {-1, false, ruxStatusBadArgument},
        {INT32_MIN, false, ruxStatusBadArgument},
        {rux::kPolyMaxDegree + 1, false, ruxStatusBadArgument},
        {INT32_MAX, false, ruxStatusBadArgument},
    };
    for (const Case& c : cases) {
        // The marker shows a write by a refused call: the result must keep its old value, not
        // become 0.
        int32_t size = 12345;
        EXPECT_EQ(ruxsPolyGFGetSize_8u(c.d, c.nullSize ? nullptr : &size), c.expected) << c.d;
        EXPECT_EQ(size, 12345) << c.d;
    }
}

TEST(PolyInit, HoldsTheZeroPolynomialAndWritesOnlyItsHeaderAndFirstCoefficient) {
    RefField f(0x11D, 8);
    for (int32_t d : {0, 7}) {
        // The block has exactly the size the library asks for and is filled with 0xEE, so a stray
        // write shows either in an untouched coefficient or in the guards.
        Guarded block(static_cast<size_t>(rux::polySize(d)), 0xEE);
        auto* p = reinterpret_cast<RuxsPolyGF_8u*>(block.data());
        ASSERT_EQ(ruxsPolyGFInit_8u(f.ctx(), d, p), ruxStatusOk);
        EXPECT_EQ(p->tag, rux::kTagPoly);
        // Capacity counts coefficients, not the highest degree: d = 7 gives 8, and the largest
        // degree that fits is capacity - 1.
        EXPECT_EQ(p->capacity, d + 1);
        EXPECT_EQ(p->degree, 0);
        EXPECT_EQ(p->field, f.ctx());
        // The object points into its own block, just behind the header. A bytewise copy of the
        // block would still point at the old storage.
        EXPECT_EQ(p->coeffs, block.data() + kHeader);
        EXPECT_EQ(p->coeffs[0], 0);
        // Coefficients above the degree keep whatever the memory held, so code that raises the
        // degree has to clear them first. For d = 0 there are none and the loop does not run.
        for (int32_t i = 1; i <= d; ++i) EXPECT_EQ(p->coeffs[i], 0xEE) << i;
        EXPECT_TRUE(block.guardsIntact());
    }
}

TEST(PolyInit, ChecksNullThenDegreeThenFieldTag) {
    RefField f(0x11D, 8);
    // A copy of a valid context with only the tag changed, so nothing but the tag check can refuse
    // it.
    RuxsGFContext_8u wrongField = *f.ctx();
    wrongField.tag = rux::kTagPoly;
    struct Case {
        const char* what;
        const RuxsGFContext_8u* field;
        int32_t d;
        bool nullBlock;
        RuxStatus expected;
    };
    // All rows but the last break two rules at once, and the expected status tells which check
    // comes first. The last breaks only the tag rule, which shows that the tag is examined at all.
    const Case cases[] = {
        {"null field before degree", nullptr, -1, false, ruxStatusNullPointer},
        {"null block before degree", f.ctx(), -1, true, ruxStatusNullPointer},
        {"negative degree before field tag", &wrongField, -1, false, ruxStatusBadArgument},
        {"oversized degree before field tag", &wrongField, rux::kPolyMaxDegree + 1, false,
         ruxStatusBadArgument},
        {"wrong field tag", &wrongField, 3, false, ruxStatusContextMismatch},
    };
    for (const Case& c : cases) {
        Guarded block(static_cast<size_t>(rux::polySize(3)));
        const auto before = block.snapshot();
        auto* p = c.nullBlock ? nullptr : reinterpret_cast<RuxsPolyGF_8u*>(block.data());
        EXPECT_EQ(ruxsPolyGFInit_8u(c.field, c.d, p), c.expected) << c.what;
        EXPECT_TRUE(block.equals(before) && block.guardsIntact()) << c.what;
    }
}

TEST(PolySetCoeffs, StoresTheBytesAndDegreeAsGiven) {
    RefField f(0x13, 4);
    TestPoly p(f.ctx(), 4);
    // The source array is a temporary that is gone after this statement, so the comparison below
    // holds only if the bytes were copied into the block.
    ASSERT_EQ(ruxsPolyGFSetCoeffs_8u(Coeffs{5, 0, 0}.data(), 2, p), ruxStatusOk);
    EXPECT_EQ(p.value(), (Coeffs{5, 0, 0}));  // the zero leading coefficients stay
    // Not examined: bytes above the field's elements are stored too; d = capacity - 1 fits.
    ASSERT_EQ(ruxsPolyGFSetCoeffs_8u(Coeffs{0xFF, 1, 2, 3, 0x10}.data(), 4, p), ruxStatusOk);
    // Elements of GF(16) end at 15, so 0xFF and 0x10 both lie outside the field and still come
    // back unchanged.
    EXPECT_EQ(p.value(), (Coeffs{0xFF, 1, 2, 3, 0x10}));
    EXPECT_TRUE(p.block().guardsIntact());
}

TEST(PolySetDegree, RaisingZeroesTheNewCoefficientsLoweringKeepsTheStorage) {
    RefField f(0x11D, 8);
    // Capacity 6, stored degree 1. Raising the degree to 4 has to clear positions 2 to 4.
    TestPoly p(f.ctx(), 5, {1, 1});
    ASSERT_EQ(ruxsPolyGFSetDegree_8u(4, p), ruxStatusOk);
    EXPECT_EQ(p.value(), (Coeffs{1, 1, 0, 0, 0}));
    p.set({1, 2, 3});
    ASSERT_EQ(ruxsPolyGFSetDegree_8u(0, p), ruxStatusOk);
    EXPECT_EQ(p.value(), (Coeffs{1}));
    // Lowering the degree changes no coefficient: 2 and 3 are still in storage beyond the new
    // degree. The next call raises it to 2 again and must clear them, or the value would read {1,
    // 2, 3}.
    EXPECT_EQ(p.get()->coeffs[1], 2);
    EXPECT_EQ(p.get()->coeffs[2], 3);
    ASSERT_EQ(ruxsPolyGFSetDegree_8u(2, p), ruxStatusOk);
    EXPECT_EQ(p.value(), (Coeffs{1, 0, 0}));
    ASSERT_EQ(ruxsPolyGFSetDegree_8u(5, p), ruxStatusOk);
    EXPECT_EQ(p.degree(), 5);
    EXPECT_TRUE(p.block().guardsIntact());
}

TEST(PolyGetRef, ReportsThroughEachNonNullPointer) {
    RefField f(0x11D, 8);
    TestPoly p(f.ctx(), 5, {3, 0, 7});
    uint8_t* coeffs = nullptr;
    int32_t degree = -1;
    const RuxsGFContext_8u* field = nullptr;
    ASSERT_EQ(ruxsPolyGFGetRef_8u(&coeffs, &degree, &field, p), ruxStatusOk);
    // The caller gets the object's own storage, not a copy, so writing through this pointer
    // changes the polynomial.
    EXPECT_EQ(coeffs, p.get()->coeffs);
    EXPECT_EQ(degree, 2);
    EXPECT_EQ(field, f.ctx());
    // Each of the three results may be left out by passing null; only the polynomial is required.
    // The watch also shows that asking does not alter it.
    Unchanged same({&p});
    EXPECT_EQ(ruxsPolyGFGetRef_8u(nullptr, nullptr, nullptr, p), ruxStatusOk);
    EXPECT_EQ(ruxsPolyGFGetRef_8u(nullptr, &degree, nullptr, p), ruxStatusOk);
    EXPECT_TRUE(same.check());
}

TEST(PolyCopy, NormalisesAndTakesTheSourceField) {
    RefField f8(0x11D, 8);
    RefField f4(0x13, 4);
    TestPoly src(f4.ctx(), 5, {1, 2, 3, 0, 0, 0});  // stored degree 5, lowered 2
    // Capacity 3 is less than the six coefficients stored in the source but just enough for the
    // three left once its leading zeros are dropped. The copy succeeds only if room is checked
    // against the lowered degree.
    TestPoly dst(f8.ctx(), 2, {9, 9, 9});
    ASSERT_EQ(ruxsPolyGFCopy_8u(src, dst), ruxStatusOk);
    EXPECT_EQ(dst.value(), (Coeffs{1, 2, 3}));
    EXPECT_EQ(dst.get()->field, f4.ctx());
    // The destination takes over the source's field but keeps its own capacity, which describes
    // its block.
    EXPECT_EQ(dst.get()->capacity, 3);

    TestPoly five(f4.ctx(), 3, {5, 0, 0});
    TestPoly out(f4.ctx(), 0);
    ASSERT_EQ(ruxsPolyGFCopy_8u(five, out), ruxStatusOk);
    EXPECT_EQ(out.value(), (Coeffs{5}));

    // With every coefficient 0 the lowering stops at degree 0, so the zero polynomial keeps one
    // coefficient and is never empty.
    TestPoly zero(f4.ctx(), 3, {0, 0, 0, 0});
    ASSERT_EQ(ruxsPolyGFCopy_8u(zero, dst), ruxStatusOk);
    EXPECT_EQ(dst.value(), (Coeffs{0}));

    // Onto itself the copy only lowers the degree.
    ASSERT_EQ(ruxsPolyGFCopy_8u(src, src), ruxStatusOk);
    EXPECT_EQ(src.value(), (Coeffs{1, 2, 3}));
    EXPECT_EQ(src.get()->coeffs[3], 0);
    EXPECT_TRUE(src.block().guardsIntact() && dst.block().guardsIntact());
}

// Every function of the object x each failing argument: the status of the first failing
// check, and no byte of any block or result changed.
TEST(PolyObjectChecks, FirstFailingCheckWinsAndNothingIsWritten) {
    RefField f(0x11D, 8);
    struct Blocks {
        // Degree 3 in a block of capacity 6: degree 5 would fit and 6 is the first that does not.
        // Its four coefficients are also too many for the small block.
        TestPoly good;
        TestPoly wrong;
        TestPoly small;  // capacity 2
        // Room for the two results GetRef could write, a pointer and a 32-bit degree behind it.
        Guarded out{sizeof(void*) + 8};
        explicit Blocks(const RuxsGFContext_8u* field)
            : good(field, 5, {1, 2, 3, 4}), wrong(field, 5, {1, 2, 3, 4}), small(field, 1) {
            wrong.spoilTag();
        }
        Unchanged all() const { return Unchanged({&good, &wrong, &small}, {&out}); }
    };
    using B = Blocks&;
    // Eight bytes cover the seven that degree 6 would read, so a missing degree check shows as a
    // wrong status and not as a read past the array.
    const Coeffs bytes{1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t* c = bytes.data();
    reftest::expectRefusals<Blocks>({
        {"SetCoeffs null coeffs, wrong tag", kNull,
         [](B b) { return ruxsPolyGFSetCoeffs_8u(nullptr, 1, b.wrong); }},
        {"SetCoeffs null poly", kNull,
         [&](B) { return ruxsPolyGFSetCoeffs_8u(c, 1, nullptr); }},
        {"SetCoeffs wrong tag, bad degree", kTag,
         [&](B b) { return ruxsPolyGFSetCoeffs_8u(c, 6, b.wrong); }},
        {"SetCoeffs degree = capacity", kBad,
         [&](B b) { return ruxsPolyGFSetCoeffs_8u(c, 6, b.good); }},
        {"SetCoeffs negative degree", kBad,
         [&](B b) { return ruxsPolyGFSetCoeffs_8u(c, -1, b.good); }},
        {"SetDegree null", kNull,
         [](B) { return ruxsPolyGFSetDegree_8u(-1, nullptr); }},
        {"SetDegree wrong tag, bad degree", kTag,
         [](B b) { return ruxsPolyGFSetDegree_8u(9, b.wrong); }},
        {"SetDegree degree = capacity", kBad,
         [](B b) { return ruxsPolyGFSetDegree_8u(6, b.good); }},
        {"SetDegree negative", kBad,
         [](B b) { return ruxsPolyGFSetDegree_8u(-1, b.good); }},
        {"GetRef null poly", kNull,
         [](B b) {
             // The results are aimed at the watched block, the pointer at its start and the degree
             // right after it, so that a write made before the refusal is noticed.
             auto* o = b.out.data();
             return ruxsPolyGFGetRef_8u(reinterpret_cast<uint8_t**>(o),
                                        reinterpret_cast<int32_t*>(o + sizeof(void*)), nullptr,
                                        nullptr);
         }},
        {"GetRef wrong tag", kTag,
         [](B b) {
             auto* o = b.out.data();
             return ruxsPolyGFGetRef_8u(reinterpret_cast<uint8_t**>(o),
                                        reinterpret_cast<int32_t*>(o + sizeof(void*)), nullptr,
                                        b.wrong);
         }},
        {"Copy null source, wrong destination", kNull,
         [](B b) { return ruxsPolyGFCopy_8u(nullptr, b.wrong); }},
        {"Copy null destination", kNull,
         [](B b) { return ruxsPolyGFCopy_8u(b.good, nullptr); }},
        {"Copy wrong source, small destination", kTag,
         [](B b) { return ruxsPolyGFCopy_8u(b.wrong, b.small); }},
        {"Copy wrong destination", kTag,
         [](B b) { return ruxsPolyGFCopy_8u(b.good, b.wrong); }},
        {"Copy destination too small", kCap,
         [](B b) { return ruxsPolyGFCopy_8u(b.good, b.small); }},
    }, f.ctx());
}

}  // namespace
