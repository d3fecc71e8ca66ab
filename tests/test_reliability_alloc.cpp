// Allocation failure, through the test double of the core library: for every k, the k-th
// request of a call is refused, once or from then on, in the irreducibility test, the
// primitivity test and field initialisation. The call must return ruxStatusNoMemory with
// the flag or the block exactly as documented (the flag not written, except the 1 the
// primitivity test has written before its own requests; the field block untouched), must
// have released every block it obtained, and must never pass ruxFree a block it does not
// own. With every request served the call succeeds with the reference answer. The blocks
// requested are the documented work polynomials, in their order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "poly/poly_object.h"
#include "ruxdi.h"
#include "support/core_double.h"
#include "support/ref_field.h"

namespace {

using coretest::Fail;

// A binary polynomial with its answers: irreducible over GF(2), primitive.
struct BinaryCase {
    const char* name;
    std::vector<uint8_t> coeffs;  // coefficient of x^i at index i
    bool irreducible;
    bool primitive;
};

const BinaryCase kPolys[] = {
    {"x+1", {1, 1}, true, false},
    {"x^2+x+1", {1, 1, 1}, true, true},
    {"x^2+1", {1, 0, 1}, false, false},
    {"x^4+x^3+x^2+x+1", {1, 1, 1, 1, 1}, true, false},
    {"x^5+x^2+1", {1, 0, 1, 0, 0, 1}, true, true},
    {"x^6+x^3+1", {1, 0, 0, 1, 0, 0, 1}, true, false},
    {"x^8+x^4+x^3+x^2+1", {1, 0, 1, 1, 1, 0, 0, 0, 1}, true, true},
    {"x^8+x^4+x^3+x+1", {1, 1, 0, 1, 1, 0, 0, 0, 1}, true, false},
    {"x^8+1", {1, 0, 0, 0, 0, 0, 0, 0, 1}, false, false},
};

// A polynomial block over GF(2) built by the library (x + 1 makes GF(2)).
class BinaryPoly {
public:
    explicit BinaryPoly(const std::vector<uint8_t>& c) {
        coretest::reset();  // built with every request served
        int32_t size = 0;
        ruxsGFGetSize_8u(1, &size);
        field_.assign(static_cast<size_t>(size), 0);
        const uint8_t xPlusOne[2] = {1, 1};
        EXPECT_EQ(ruxsGFInit_8u(1, xPlusOne, field()), ruxStatusOk);
        const auto d = static_cast<int32_t>(c.size()) - 1;
        ruxsPolyGFGetSize_8u(d, &size);
        block_.assign(static_cast<size_t>(size) / 8 + 1, 0);
        EXPECT_EQ(ruxsPolyGFInit_8u(field(), d, poly()), ruxStatusOk);
        EXPECT_EQ(ruxsPolyGFSetCoeffs_8u(c.data(), d, poly()), ruxStatusOk);
    }
    RuxsPolyGF_8u* poly() { return reinterpret_cast<RuxsPolyGF_8u*>(block_.data()); }
    RuxsGFContext_8u* field() { return reinterpret_cast<RuxsGFContext_8u*>(field_.data()); }

private:
    std::vector<uint8_t> field_;
    std::vector<uint64_t> block_;
};

int32_t polyBlock(int64_t maxDegree) { return rux::polySize(static_cast<int32_t>(maxDegree)); }

// The requests of a call with every request served, after which nothing may be live.
std::vector<int32_t> servedRequests(const std::function<void()>& call) {
    coretest::reset();
    const int32_t live = coretest::liveBlocks();
    call();
    EXPECT_EQ(coretest::liveBlocks(), live);
    EXPECT_EQ(coretest::badReleases(), 0);
    return coretest::requestedLengths();
}

// Runs call with request k refused (once, and from then on) for k = 1 ... n + 1; after each
// run nothing may be live and no release may have been wrong, and check(k, status) judges
// the outcome.
void atEveryRequest(int32_t n, const std::function<RuxStatus()>& call,
                    const std::function<void(int32_t, RuxStatus)>& check) {
    for (Fail mode : {Fail::Once, Fail::FromThenOn})
        for (int32_t k = 1; k <= n + 1; ++k) {
            SCOPED_TRACE(::testing::Message() << "request " << k << (mode == Fail::Once ? " once" : " on"));
            coretest::reset();
            coretest::failRequest(k, mode);
            const int32_t live = coretest::liveBlocks();
            const RuxStatus st = call();
            EXPECT_EQ(coretest::liveBlocks(), live);
            EXPECT_EQ(coretest::badReleases(), 0);
            check(k, st);
        }
}

class AllocationFailure : public ::testing::Test {
protected:
    void TearDown() override { coretest::reset(); }
    void SetUp() override {
        BinaryPoly p({1, 1, 1});
        int32_t flag = 0;
        coretest::reset();
        ruxsPolyGFIrreducible_8u(p.poly(), &flag);
        if (coretest::requests() == 0)
            GTEST_SKIP() << "the core-library double does not see the library's requests on this platform";
    }
};

TEST_F(AllocationFailure, IrreducibilityTestAtEveryRequest) {
    for (const BinaryCase& c : kPolys) {
        SCOPED_TRACE(c.name);
        BinaryPoly p(c.coeffs);
        const int64_t d = static_cast<int64_t>(c.coeffs.size()) - 1;
        int32_t flag = -1;
        const auto lengths = servedRequests([&] { EXPECT_EQ(ruxsPolyGFIrreducible_8u(p.poly(), &flag), ruxStatusOk); });
        EXPECT_EQ(flag, c.irreducible ? 1 : 0);
        EXPECT_EQ(lengths, (std::vector<int32_t>{polyBlock(d), polyBlock(d), polyBlock(2 * d - 2), polyBlock(d - 1)}));
        atEveryRequest(
            static_cast<int32_t>(lengths.size()),
            [&] {
                flag = 0x5A5A;
                return ruxsPolyGFIrreducible_8u(p.poly(), &flag);
            },
            [&](int32_t k, RuxStatus st) {
                if (k <= static_cast<int32_t>(lengths.size())) {
                    EXPECT_EQ(st, ruxStatusNoMemory);
                    EXPECT_EQ(flag, 0x5A5A);
                } else {
                    EXPECT_EQ(st, ruxStatusOk);
                    EXPECT_EQ(flag, c.irreducible ? 1 : 0);
                }
            });
    }
}

TEST_F(AllocationFailure, PrimitivityTestAtEveryRequest) {
    for (const BinaryCase& c : kPolys)
        for (int32_t known : {1, 0}) {
            // Declaring a reducible polynomial irreducible asks for the order test anyway;
            // its answer there is covered by the polynomial tests' own suites.
            if (known == 1 && !c.irreducible) continue;
            SCOPED_TRACE(::testing::Message() << c.name << " knownIrreducible " << known);
            BinaryPoly p(c.coeffs);
            const int64_t d = static_cast<int64_t>(c.coeffs.size()) - 1;
            int32_t flag = -1;
            const auto lengths = servedRequests([&] { EXPECT_EQ(ruxsPolyGFPrimitive_8u(p.poly(), known, &flag), ruxStatusOk); });
            EXPECT_EQ(flag, c.primitive ? 1 : 0);
            std::vector<int32_t> expected;
            if (known != 1) expected = {polyBlock(d), polyBlock(d), polyBlock(2 * d - 2), polyBlock(d - 1)};
            if (c.irreducible)
                for (int64_t md : {d, d, 2 * d}) expected.push_back(polyBlock(md));
            EXPECT_EQ(lengths, expected);
            const auto n = static_cast<int32_t>(lengths.size());
            const int32_t ownFrom = known == 1 ? 1 : 5;  // the first of the test's own requests
            atEveryRequest(
                n,
                [&] {
                    flag = 0x5A5A;
                    return ruxsPolyGFPrimitive_8u(p.poly(), known, &flag);
                },
                [&](int32_t k, RuxStatus st) {
                    if (k <= n) {
                        EXPECT_EQ(st, ruxStatusNoMemory);
                        // Irreducibility settled, the flag holds 1 when the test's own
                        // request fails; a failure inside the irreducibility test leaves it.
                        EXPECT_EQ(flag, k >= ownFrom ? 1 : 0x5A5A);
                    } else {
                        EXPECT_EQ(st, ruxStatusOk);
                        EXPECT_EQ(flag, c.primitive ? 1 : 0);
                    }
                });
        }
}

TEST_F(AllocationFailure, FieldInitialisationAtEveryRequestLeavesTheBlockUntouched) {
    for (const BinaryCase& c : kPolys) {
        SCOPED_TRACE(c.name);
        const auto m = static_cast<int32_t>(c.coeffs.size()) - 1;
        int32_t size = 0;
        ASSERT_EQ(ruxsGFGetSize_8u(m, &size), ruxStatusOk);
        std::vector<uint64_t> block(static_cast<size_t>(size) / 8 + 1);
        auto* ctx = reinterpret_cast<RuxsGFContext_8u*>(block.data());
        const RuxStatus want = c.irreducible ? ruxStatusOk : ruxStatusBadArgument;
        std::memset(block.data(), 0xC6, block.size() * 8);
        const auto lengths = servedRequests([&] { EXPECT_EQ(ruxsGFInit_8u(m, c.coeffs.data(), ctx), want); });
        const std::vector<uint64_t> initialised = block;
        // The irreducibility test's four blocks, then (irreducible) the primitivity test's three.
        EXPECT_EQ(lengths.size(), c.irreducible ? 7u : 4u);
        const auto n = static_cast<int32_t>(lengths.size());
        std::vector<uint64_t> before;
        atEveryRequest(
            n,
            [&] {
                std::memset(block.data(), 0xC6, block.size() * 8);
                before = block;
                return ruxsGFInit_8u(m, c.coeffs.data(), ctx);
            },
            [&](int32_t k, RuxStatus st) {
                if (k <= n) {
                    EXPECT_EQ(st, ruxStatusNoMemory);
                    EXPECT_TRUE(block == before) << "the block was written";
                } else {
                    EXPECT_EQ(st, want);
                    EXPECT_TRUE(block == (want == ruxStatusOk ? initialised : before));
                }
            });
    }
}

}  // namespace
