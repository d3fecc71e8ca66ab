// The irreducibility test: documented cases, every monic binary polynomial of small degree
// against trial division, the dependence on the field's m and on the stored degree,
// argument checks, and its work memory under refusal at every request.
#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <random>
#include <vector>

#include "poly/poly_object.h"
#include "support/core_accounting.h"
#include "support/ref_binary_poly.h"
#include "support/ref_field.h"
#include "support/test_poly.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace {

using reftest::binCoeffs;
using reftest::binIrreducible;
using reftest::Coeffs;
using reftest::TestPoly;

// The polynomial block size for maximal degree d on this build: d + 21 with 32-bit
// pointers, d + 33 with 64-bit ones.
int32_t blockFigure(int32_t d) { return d + (sizeof(void*) == 8 ? 33 : 21); }

// Runs the test on c stored as given over field; the status, and the flag (-1 if unwritten).
struct Outcome {
    RuxStatus status;
    int32_t flag;
};
Outcome irreducible(const RuxsGFContext_8u* field, const Coeffs& c) {
    TestPoly p(field, static_cast<int32_t>(c.size()) - 1, c);
    int32_t flag = -1;
    const RuxStatus s = ruxsPolyGFIrreducible_8u(p, &flag);
    return {s, flag};
}

class PolyIrreducible : public coretest::CoreAccounting {
protected:
    // GF(2), built by the reference arithmetic: the field of the binary polynomials.
    const reftest::RefField gf2{0x3, 1};
};

TEST_F(PolyIrreducible, DocumentedBinaryCases) {
    const struct {
        Coeffs c;
        int32_t flag;
    } cases[] = {
        {{1, 1}, 1},           {{0, 1}, 1},
        {{1, 1, 1}, 1},        {{1, 0, 1}, 0},
        {{0, 0, 1}, 0},        {{1, 0, 0, 1}, 0},
        {{1, 1, 0, 1}, 1},     {{1, 0, 1, 1}, 1},
        {{1, 1, 0, 0, 1}, 1},  {{1, 1, 1, 1, 1}, 1},
        {{1, 0, 1, 0, 1}, 0},  {{1, 0, 1, 1, 1, 0, 0, 0, 1}, 1},
    };
    for (const auto& tc : cases) {
        const Outcome o = irreducible(gf2.ctx(), tc.c);
        EXPECT_EQ(o.status, ruxStatusOk);
        EXPECT_EQ(o.flag, tc.flag) << ::testing::PrintToString(tc.c);
    }
}

// Every monic binary polynomial of degree 1 ... 10 against trial division. The counts per
// degree are Gauss's: (1/d) * sum over k | d of mu(d/k) 2^k, which gives 1, 2, 3, 6, 9, 18
// and 30 for d = 2 ... 8.
TEST_F(PolyIrreducible, AgreesWithTrialDivisionUpToDegreeTen) {
    const int expectedCounts[] = {0, 2, 1, 2, 3, 6, 9, 18, 30, 56, 99};
    for (int d = 1; d <= 10; ++d) {
        int count = 0;
        for (uint64_t low = 0; low < (uint64_t{1} << d); ++low) {
            const uint64_t f = (uint64_t{1} << d) | low;
            const Outcome o = irreducible(gf2.ctx(), binCoeffs(f));
            ASSERT_EQ(o.status, ruxStatusOk);
            ASSERT_EQ(o.flag, binIrreducible(f) ? 1 : 0) << std::hex << f;
            count += o.flag;
        }
        EXPECT_EQ(count, expectedCounts[d]) << "degree " << d;
    }
}

// Degrees beyond the fields: random polynomials of degree 11 ... 32 and known ones.
TEST_F(PolyIrreducible, AgreesWithTrialDivisionAboveDegreeTen) {
    std::mt19937_64 rng(20240611);
    for (int d = 11; d <= 32; ++d) {
        for (int i = 0; i < (d <= 20 ? 12 : 3); ++i) {
            const uint64_t f = (uint64_t{1} << d) | (rng() & ((uint64_t{1} << d) - 1));
            const Outcome o = irreducible(gf2.ctx(), binCoeffs(f));
            ASSERT_EQ(o.status, ruxStatusOk);
            EXPECT_EQ(o.flag, binIrreducible(f) ? 1 : 0) << std::hex << f;
        }
    }
    // The IEEE 802.3 CRC-32 generator is irreducible; so is x^33 + x^13 + 1. Squares and
    // products of two irreducible factors are not.
    const uint64_t crc32 = 0x104C11DB7u;
    const uint64_t x16 = 0x1100Bu;  // x^16 + x^12 + x^3 + x + 1
    const struct {
        uint64_t f;
        int32_t flag;
    } known[] = {
        {crc32, 1},
        {(uint64_t{1} << 33) | (uint64_t{1} << 13) | 1, 1},
        {reftest::binMul(x16, x16), 0},
        {reftest::binMul(x16, 0x1002Du), 0},  // times x^16 + x^5 + x^3 + x^2 + 1
    };
    for (const auto& k : known) {
        const Outcome o = irreducible(gf2.ctx(), binCoeffs(k.f));
        EXPECT_EQ(o.status, ruxStatusOk);
        EXPECT_EQ(o.flag, k.flag) << std::hex << k.f;
    }
}

// Over GF(2^m) a binary polynomial irreducible over GF(2) of degree d stays irreducible
// exactly when gcd(d, m) = 1; a reducible one stays reducible.
TEST_F(PolyIrreducible, FieldOfThePolynomialSetsTheGroundField) {
    const reftest::RefField gf4(0x7, 2), gf8(0xB, 3), gf16(0x13, 4), gf256(0x11D, 8);
    for (const reftest::RefField* field : {&gf4, &gf8, &gf16, &gf256}) {
        for (int d = 1; d <= 8; ++d) {
            for (uint64_t low = 0; low < (uint64_t{1} << d); ++low) {
                const uint64_t f = (uint64_t{1} << d) | low;
                const bool expected = binIrreducible(f) && std::gcd(d, field->m()) == 1;
                const Outcome o = irreducible(field->ctx(), binCoeffs(f));
                ASSERT_EQ(o.status, ruxStatusOk);
                ASSERT_EQ(o.flag, expected ? 1 : 0) << "m " << field->m() << " f " << std::hex << f;
            }
        }
    }
    // The documented examples.
    EXPECT_EQ(irreducible(gf4.ctx(), {1, 1, 1}).flag, 0);
    EXPECT_EQ(irreducible(gf8.ctx(), {1, 1, 1}).flag, 1);
    EXPECT_EQ(irreducible(gf4.ctx(), {1, 1, 0, 1}).flag, 1);
    EXPECT_EQ(irreducible(gf8.ctx(), {1, 1, 0, 1}).flag, 0);
    EXPECT_EQ(irreducible(gf4.ctx(), {1, 1, 0, 0, 1}).flag, 0);
    EXPECT_EQ(irreducible(gf8.ctx(), {1, 1, 0, 0, 1}).flag, 1);
}

// The stored degree sets the number of steps: x^2 + x + 1 stored with degree 3 has one
// step and passes; with degree 4 the second step finds x^4 + x = 0 modulo f.
TEST_F(PolyIrreducible, StoredDegreeCountsTheSteps) {
    EXPECT_EQ(irreducible(gf2.ctx(), {1, 1, 1, 0}).flag, 1);
    EXPECT_EQ(irreducible(gf2.ctx(), {1, 1, 1, 0, 0}).flag, 0);
    // The zero polynomial stored with degree 3: the gcd is x, not 1.
    EXPECT_EQ(irreducible(gf2.ctx(), {0, 0, 0, 0}).flag, 0);
}

// Constants are not irreducible; they are answered without work memory.
TEST_F(PolyIrreducible, ConstantsAreNotIrreducible) {
    for (const Coeffs& c : {Coeffs{0}, Coeffs{1}}) {
        const Outcome o = irreducible(gf2.ctx(), c);
        EXPECT_EQ(o.status, ruxStatusOk);
        EXPECT_EQ(o.flag, 0);
    }
    EXPECT_EQ(coretest::requests(), 0);
}

// Refusals: null before tag before coefficient range; nothing written, no memory asked.
TEST_F(PolyIrreducible, RefusedArgumentsChangeNothing) {
    TestPoly good(gf2.ctx(), 4, {1, 1, 0, 0, 1});
    TestPoly spoilt(gf2.ctx(), 4, {1, 1, 0, 0, 1});
    spoilt.spoilTag();
    TestPoly twoAtTop(gf2.ctx(), 4, {1, 1, 0, 0, 2});
    TestPoly twoAtBottom(gf2.ctx(), 4, {2, 1, 0, 0, 1});
    const reftest::RefField gf256(0x11D, 8);
    TestPoly over256(gf256.ctx(), 2, {0xFF, 1, 1});
    const struct {
        const char* what;
        RuxsPolyGF_8u* poly;
        bool nullFlag;
        RuxStatus status;
    } cases[] = {
        {"null poly", nullptr, false, ruxStatusNullPointer},
        {"null flag", good, true, ruxStatusNullPointer},
        {"null flag, wrong tag", spoilt, true, ruxStatusNullPointer},
        {"wrong tag", spoilt, false, ruxStatusContextMismatch},
        {"coefficient 2 at the top", twoAtTop, false, ruxStatusOutOfRange},
        {"coefficient 2 at x^0", twoAtBottom, false, ruxStatusOutOfRange},
        {"an element of GF(256) that is not binary", over256, false, ruxStatusOutOfRange},
    };
    for (const auto& tc : cases) {
        reftest::Guarded flag(sizeof(int32_t));
        const reftest::Unchanged unchanged({&good, &spoilt, &twoAtTop, &twoAtBottom, &over256},
                                           {&flag});
        int32_t* out = tc.nullFlag ? nullptr : reinterpret_cast<int32_t*>(flag.data());
        EXPECT_EQ(ruxsPolyGFIrreducible_8u(tc.poly, out), tc.status) << tc.what;
        EXPECT_TRUE(unchanged.check()) << tc.what;
    }
    EXPECT_EQ(coretest::requests(), 0);
}

// Bytes above the stored degree are not part of the polynomial and are not examined.
TEST_F(PolyIrreducible, IgnoresStorageAboveTheDegree) {
    TestPoly p(gf2.ctx(), 5, {1, 1, 0, 0, 1, 7});
    ASSERT_EQ(ruxsPolyGFSetDegree_8u(4, p), ruxStatusOk);
    int32_t flag = -1;
    EXPECT_EQ(ruxsPolyGFIrreducible_8u(p, &flag), ruxStatusOk);
    EXPECT_EQ(flag, 1);
}

// Four blocks, M, G, P and H, of maximal degrees d, d, 2d - 2 and d - 1, requested in
// that order even when d = 1 leaves no step to do.
TEST_F(PolyIrreducible, RequestsFourWorkBlocks) {
    for (const Coeffs& c : {Coeffs{1, 1}, Coeffs{1, 1, 0, 0, 1}, Coeffs{1, 0, 1, 1, 1, 0, 0, 0, 1}}) {
        coretest::reset();
        const int32_t d = static_cast<int32_t>(c.size()) - 1;
        EXPECT_EQ(irreducible(gf2.ctx(), c).flag, 1);
        EXPECT_EQ(coretest::requestedLengths(),
                  (std::vector<int32_t>{blockFigure(d), blockFigure(d), blockFigure(2 * d - 2),
                                        blockFigure(d - 1)}))
            << "degree " << d;
        EXPECT_EQ(coretest::liveBlocks(), 0);
    }
}

// Each request refused in turn, once and from then on: ruxStatusNoMemory, the flag as it
// was, every block that was handed out given back.
TEST_F(PolyIrreducible, RefusedRequestsGiveNoMemory) {
    for (const Coeffs& c : {Coeffs{1, 1}, Coeffs{1, 1, 0, 0, 1}}) {
        for (int32_t n = 1; n <= 4; ++n) {
            for (coretest::Fail mode : {coretest::Fail::Once, coretest::Fail::FromThenOn}) {
                coretest::reset();
                coretest::failRequest(n, mode);
                const Outcome o = irreducible(gf2.ctx(), c);
                EXPECT_EQ(o.status, ruxStatusNoMemory) << "request " << n;
                EXPECT_EQ(o.flag, -1) << "request " << n;
                EXPECT_EQ(coretest::requests(), 4);
                EXPECT_EQ(coretest::liveBlocks(), 0) << "request " << n;
                EXPECT_EQ(coretest::badReleases(), 0) << "request " << n;
            }
        }
    }
}

#ifndef _WIN32
// A stored degree whose product block (2d - 2) cannot be sized in a signed 32-bit length:
// that request is refused without reaching the core library and the call reports
// ruxStatusNoMemory. The coefficients lie in untouched (zero) pages of a reserved mapping.
TEST_F(PolyIrreducible, WorkBlockTooLargeForThirtyTwoBitsGivesNoMemory) {
    const int32_t d = 1100000000;
    const size_t bytes = static_cast<size_t>(d) + 1;
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED) GTEST_SKIP() << "no address space for the coefficients";
    RuxsPolyGF_8u header;
    rux::polyLayOver(&header, gf2.ctx(), static_cast<uint8_t*>(map), d + 1);
    header.degree = d;
    static_cast<uint8_t*>(map)[d] = 1;
    coretest::failRequest(1, coretest::Fail::FromThenOn);  // spare the machine the big blocks
    int32_t flag = -1;
    EXPECT_EQ(ruxsPolyGFIrreducible_8u(&header, &flag), ruxStatusNoMemory);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(coretest::requestedLengths(),
              (std::vector<int32_t>{blockFigure(d), blockFigure(d), blockFigure(d - 1)}));
    munmap(map, bytes);
}
#endif

}  // namespace
