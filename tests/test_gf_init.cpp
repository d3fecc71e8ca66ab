// Field initialisation: every binary field polynomial of degree 1 ... 8 against the
// bit-serial reference (status, primitive element, tables), the documented fields, the
// argument checks, refused work memory, and the bit-serial helpers it is built from.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "gf/gf_context.h"
#include "gf/gf_init.h"
#include "support/core_accounting.h"
#include "support/guarded.h"
#include "support/ref_binary_poly.h"
#include "support/ref_field.h"

namespace {

using reftest::binCoeffs;
using reftest::Guarded;

// A field-context block of exactly the reported size, in a guarded buffer.
struct FieldBlock {
    explicit FieldBlock(int32_t m) : bytes(sizeOf(m)) {}
    static size_t sizeOf(int32_t m) {
        int32_t size = 0;
        EXPECT_EQ(ruxsGFGetSize_8u(m < 1 || m > 8 ? 8 : m, &size), ruxStatusOk);
        return static_cast<size_t>(size);
    }
    RuxsGFContext_8u* ctx() { return reinterpret_cast<RuxsGFContext_8u*>(bytes.data()); }
    Guarded bytes;
};

std::vector<uint8_t> table(const uint8_t* t, int q) { return std::vector<uint8_t>(t, t + q); }

using GfInit = coretest::CoreAccounting;

// Accepted exactly when irreducible (trial division); then alpha is the smallest
// generator (brute-force orders), 2 exactly when the polynomial is primitive, and the
// tables are those of the bit-serial reference. The block is written to its last byte
// and not beyond; a refused block is left as it was.
TEST_F(GfInit, EveryBinaryPolynomialUpToDegreeEight) {
    for (int32_t m = 1; m <= 8; ++m) {
        const int q = 1 << m;
        for (uint64_t low = 0; low < static_cast<uint64_t>(q); ++low) {
            const uint64_t f = (uint64_t{1} << m) | low;
            const int poly = static_cast<int>(f);
            const std::vector<uint8_t> coeffs = binCoeffs(f);
            FieldBlock block(m);
            const std::vector<uint8_t> before = block.bytes.snapshot();
            const RuxStatus s = ruxsGFInit_8u(m, coeffs.data(), block.ctx());
            ASSERT_TRUE(block.bytes.guardsIntact()) << std::hex << f;
            if (!reftest::binIrreducible(f)) {
                EXPECT_EQ(s, ruxStatusBadArgument) << std::hex << f;
                EXPECT_TRUE(block.bytes.equals(before)) << std::hex << f;
                continue;
            }
            ASSERT_EQ(s, ruxStatusOk) << std::hex << f;
            const RuxsGFContext_8u* c = block.ctx();
            const reftest::RefField ref(poly, m);
            EXPECT_EQ(c->tag, rux::kTagField);
            EXPECT_EQ(c->m, m);
            EXPECT_EQ(c->q, q);
            EXPECT_EQ(c->fieldPoly, poly);
            EXPECT_EQ(c->primitive, reftest::refPrimitive(poly, m)) << std::hex << f;
            if (m >= 2) {
                EXPECT_EQ(c->primitive == 2, reftest::binPrimitive(f)) << std::hex << f;
            }
            EXPECT_EQ(c->expTable, block.bytes.data() + sizeof(RuxsGFContext_8u));
            EXPECT_EQ(c->logTable, c->expTable + q);
            EXPECT_EQ(table(c->expTable, q), table(ref.ctx()->expTable, q)) << std::hex << f;
            EXPECT_EQ(table(c->logTable, q), table(ref.ctx()->logTable, q)) << std::hex << f;
        }
    }
}

TEST_F(GfInit, DocumentedFields) {
    const struct {
        std::vector<uint8_t> coeffs;
        int32_t fieldPoly;
        uint8_t alpha;
    } cases[] = {
        {{1, 0, 1, 1, 1, 0, 0, 0, 1}, 0x11D, 2},  // primitive
        {{1, 1, 0, 1, 1, 0, 0, 0, 1}, 0x11B, 3},  // x has order 51
        {{1, 1, 1, 1, 1}, 0x1F, 3},               // x has order 5
        {{1, 1}, 3, 2},
        {{0, 1}, 2, 2},
    };
    for (const auto& tc : cases) {
        const int32_t m = static_cast<int32_t>(tc.coeffs.size()) - 1;
        FieldBlock block(m);
        ASSERT_EQ(ruxsGFInit_8u(m, tc.coeffs.data(), block.ctx()), ruxStatusOk);
        EXPECT_EQ(block.ctx()->fieldPoly, tc.fieldPoly);
        EXPECT_EQ(block.ctx()->primitive, tc.alpha) << tc.fieldPoly;
    }

    FieldBlock f256(8);
    const uint8_t p11d[] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
    ASSERT_EQ(ruxsGFInit_8u(8, p11d, f256.ctx()), ruxStatusOk);
    const RuxsGFContext_8u* c = f256.ctx();
    EXPECT_EQ(c->expTable[8], 0x1D);
    EXPECT_EQ(c->logTable[2], 1);
    EXPECT_EQ(c->expTable[255], 1);
    EXPECT_EQ(c->logTable[1], 0);
    EXPECT_EQ(c->logTable[0], 0xFF);
    uint8_t r = 0;
    EXPECT_EQ(ruxsGFMul_8u(2, 0x80, &r, c), ruxStatusOk);
    EXPECT_EQ(r, 0x1D);

    // Both fields of degree 1 are GF(2) with BinaryField's tables.
    for (const std::vector<uint8_t>& p : {std::vector<uint8_t>{1, 1}, std::vector<uint8_t>{0, 1}}) {
        FieldBlock f2(1);
        ASSERT_EQ(ruxsGFInit_8u(1, p.data(), f2.ctx()), ruxStatusOk);
        EXPECT_EQ(table(f2.ctx()->expTable, 2), (std::vector<uint8_t>{1, 1}));
        EXPECT_EQ(table(f2.ctx()->logTable, 2), (std::vector<uint8_t>{0xFF, 0}));
        EXPECT_EQ(ruxsGFMul_8u(1, 1, &r, f2.ctx()), ruxStatusOk);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(ruxsGFDiv_8u(1, 1, &r, f2.ctx()), ruxStatusOk);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(ruxsGFInv_8u(1, &r, f2.ctx()), ruxStatusOk);
        EXPECT_EQ(r, 1);
    }
}

// Initialising a block again replaces everything in it.
TEST_F(GfInit, ReinitialisationReplacesTheField) {
    const uint8_t p11b[] = {1, 1, 0, 1, 1, 0, 0, 0, 1};
    const uint8_t p11d[] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
    FieldBlock fresh(8), reused(8);
    ASSERT_EQ(ruxsGFInit_8u(8, p11d, fresh.ctx()), ruxStatusOk);
    ASSERT_EQ(ruxsGFInit_8u(8, p11b, reused.ctx()), ruxStatusOk);
    ASSERT_EQ(ruxsGFInit_8u(8, p11d, reused.ctx()), ruxStatusOk);
    const size_t header = sizeof(RuxsGFContext_8u);
    EXPECT_EQ(reused.ctx()->primitive, 2);
    EXPECT_EQ(std::vector<uint8_t>(reused.bytes.data() + header, reused.bytes.data() + 512 + header),
              std::vector<uint8_t>(fresh.bytes.data() + header, fresh.bytes.data() + 512 + header));
}

// Checks in order: pointers; m; the top coefficient, then any other above 1 (before any
// work memory is requested); then reducibility. Nothing is written.
TEST_F(GfInit, RefusedArgumentsChangeNothing) {
    const struct {
        const char* what;
        int32_t m;
        std::vector<uint8_t> coeffs;  // exactly m + 1 bytes; empty for a null pointer
        bool nullCtx;
        RuxStatus status;
        int32_t requests;
    } cases[] = {
        {"null context", 2, {1, 1, 1}, true, ruxStatusNullPointer, 0},
        {"null coefficients, m = 0", 0, {}, false, ruxStatusNullPointer, 0},
        {"null both", 9, {}, true, ruxStatusNullPointer, 0},
        {"m = 0", 0, {1}, false, ruxStatusOutOfRange, 0},
        {"m = 9", 9, {1, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false, ruxStatusOutOfRange, 0},
        {"m = -1", -1, {1}, false, ruxStatusOutOfRange, 0},
        {"top coefficient 0", 2, {1, 1, 0}, false, ruxStatusBadArgument, 0},
        {"top coefficient 2", 2, {1, 1, 2}, false, ruxStatusBadArgument, 0},
        {"lower coefficient 2", 2, {2, 1, 1}, false, ruxStatusBadArgument, 0},
        {"lower coefficient 0xFF", 8, {1, 0, 1, 1, 0xFF, 0, 0, 0, 1}, false, ruxStatusBadArgument, 0},
        {"reducible x^2 + 1", 2, {1, 0, 1}, false, ruxStatusBadArgument, 4},
        {"reducible x^8 + 1", 8, {1, 0, 0, 0, 0, 0, 0, 0, 1}, false, ruxStatusBadArgument, 4},
    };
    for (const auto& tc : cases) {
        coretest::reset();
        FieldBlock block(tc.m);
        const std::vector<uint8_t> before = block.bytes.snapshot();
        // A heap array of exactly m + 1 bytes, so that a sanitizer sees any read past it.
        std::vector<uint8_t> coeffs = tc.coeffs;
        const RuxStatus s = ruxsGFInit_8u(tc.m, coeffs.empty() ? nullptr : coeffs.data(),
                                          tc.nullCtx ? nullptr : block.ctx());
        EXPECT_EQ(s, tc.status) << tc.what;
        EXPECT_TRUE(block.bytes.equals(before) && block.bytes.guardsIntact()) << tc.what;
        EXPECT_EQ(coretest::requests(), tc.requests) << tc.what;
    }
}

// The irreducibility test's four requests and the primitivity test's three, each refused
// in turn: ruxStatusNoMemory, the block as it was, nothing left allocated.
TEST_F(GfInit, RefusedRequestsLeaveTheBlockUnwritten) {
    const std::vector<uint8_t> polys[] = {
        {1, 0, 1, 1, 1, 0, 0, 0, 1}, {1, 1, 0, 1, 1, 0, 0, 0, 1}, {1, 1}};
    for (const std::vector<uint8_t>& p : polys) {
        const int32_t m = static_cast<int32_t>(p.size()) - 1;
        coretest::reset();
        FieldBlock ok(m);
        ASSERT_EQ(ruxsGFInit_8u(m, p.data(), ok.ctx()), ruxStatusOk);
        ASSERT_EQ(coretest::requests(), 7);
        for (int32_t n = 1; n <= 7; ++n) {
            for (coretest::Fail mode : {coretest::Fail::Once, coretest::Fail::FromThenOn}) {
                coretest::reset();
                coretest::failRequest(n, mode);
                FieldBlock block(m);
                const std::vector<uint8_t> before = block.bytes.snapshot();
                EXPECT_EQ(ruxsGFInit_8u(m, p.data(), block.ctx()), ruxStatusNoMemory)
                    << "m " << m << " request " << n;
                EXPECT_TRUE(block.bytes.equals(before)) << "m " << m << " request " << n;
                EXPECT_EQ(coretest::liveBlocks(), 0);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// The bit-serial helpers.

// Every irreducible binary polynomial of degree 1 ... 8, as bit patterns.
std::vector<int> irreduciblePolys(int m) {
    std::vector<int> out;
    for (int low = 0; low < (1 << m); ++low)
        if (reftest::binIrreducible(static_cast<uint64_t>((1 << m) | low))) out.push_back((1 << m) | low);
    return out;
}

TEST(GfInitHelpers, MulModPolyMatchesTheReference) {
    for (int m = 1; m <= 8; ++m) {
        const int q = 1 << m;
        for (int poly : irreduciblePolys(m)) {
            for (uint32_t a = 0; a < static_cast<uint32_t>(q); ++a) {
                for (uint32_t b = 0; b < static_cast<uint32_t>(q); ++b) {
                    const uint32_t expected = reftest::refMul(static_cast<uint8_t>(a), static_cast<uint8_t>(b), poly, m);
                    ASSERT_EQ(rux::gfMulModPoly(a, b, poly, m), expected)
                        << std::hex << poly << " " << a << " " << b;
                }
            }
            // Bits at or above bit m take no part (a nonzero pattern whose low bits are 0 gives 0).
            EXPECT_EQ(rux::gfMulModPoly(1u | static_cast<uint32_t>(q), 1, poly, m), 1u);
            EXPECT_EQ(rux::gfMulModPoly(static_cast<uint32_t>(q), 1, poly, m), 0u);
        }
    }
}

TEST(GfInitHelpers, PowModPolyIsRepeatedMultiplication) {
    for (int poly : {0x11D, 0x11B, 0x13, 0x1F, 0x3}) {
        const int m = static_cast<int>(std::bit_width(static_cast<unsigned>(poly))) - 1;
        for (uint32_t a = 0; a < (1u << m); ++a) {
            uint32_t expected = 1;
            for (uint32_t e = 0; e <= 600; ++e) {
                ASSERT_EQ(rux::gfPowModPoly(a, e, poly, m), a == 0 ? 0u : expected)
                    << std::hex << poly << " " << a << "^" << std::dec << e;
                expected = reftest::refMul(static_cast<uint8_t>(expected), static_cast<uint8_t>(a), poly, m);
            }
        }
    }
}

TEST(GfInitHelpers, CountLeadingZeros32) {
    EXPECT_EQ(rux::countLeadingZeros32(0), 32);
    std::mt19937 rng(5);
    for (int i = 0; i < 32; ++i) {
        const uint32_t bit = uint32_t{1} << i;
        EXPECT_EQ(rux::countLeadingZeros32(bit), 31 - i);
        EXPECT_EQ(rux::countLeadingZeros32(bit | (bit - 1)), 31 - i);
        const uint32_t w = (static_cast<uint32_t>(rng()) | bit) & (bit | (bit - 1));
        EXPECT_EQ(rux::countLeadingZeros32(w), std::countl_zero(w)) << std::hex << w;
    }
}

TEST(GfInitHelpers, PolyToBits) {
    static constexpr uint8_t p11d[] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
    EXPECT_EQ(rux::gfPolyToBits(p11d, 8), 0x11D);
    EXPECT_EQ(rux::gfPolyToBits(p11d, 0), 1);
    EXPECT_EQ(rux::gfPolyToBits(p11d, -1), 0);
    std::vector<uint8_t> top(33, 0);
    top[31] = 1;
    top[32] = 1;
    EXPECT_EQ(static_cast<uint32_t>(rux::gfPolyToBits(top.data(), 31)), 0x80000000u);
    EXPECT_EQ(rux::gfPolyToBits(top.data(), 32), 0);
    static_assert(rux::gfPolyToBits(p11d, 8) == 0x11D);
}

// An element passes exactly when its order (by repeated multiplication) is 2^m - 1; the
// element 1 always fails, also in GF(2) where its order is 1 = 2^1 - 1.
TEST(GfInitHelpers, IsPrimitiveElementMatchesBruteForceOrder) {
    for (int poly : irreduciblePolys(1)) EXPECT_EQ(rux::gfIsPrimitiveElement(1, poly, 1), 0);
    for (int m = 2; m <= 8; ++m) {
        const int n = (1 << m) - 1;
        for (int poly : irreduciblePolys(m)) {
            for (int a = 1; a <= n; ++a) {
                const int expected = reftest::refOrder(static_cast<uint8_t>(a), poly, m) == n ? 1 : 0;
                ASSERT_EQ(rux::gfIsPrimitiveElement(static_cast<uint32_t>(a), poly, m), expected)
                    << std::hex << poly << " " << a;
            }
        }
    }
}

}  // namespace
