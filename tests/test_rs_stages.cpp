// The decoding stages both decoders share and the frame around them, seen through the
// work buffer's regions after a decoder call: syndromes and root-search indices in S's
// region, the erasure locator's derivative in the locator's region, the zero-syndrome
// exit touching only R and S, and in-place decoding matching decoding from a separate
// array for every word. Oracles: the bit-serial reference field and the sent codeword.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "support/ref_field.h"
#include "support/rs_blocks.h"
#include "support/rs_decode_harness.h"

using reftest::Algo;
using reftest::Bytes;
using reftest::CodeParams;
using reftest::Erasures;
using reftest::Positions;
using reftest::RefField;

namespace {

// Full length and shortened codes, small fields, a field whose primitive element is 3
// (0x1F), root elements other than alpha (r = alpha^2 makes the Forney factor 1),
// n - k = 1 and k = 1.
const std::vector<CodeParams> kCodes = {
    {0x11D, 8, 255, 223, 1},  {0x11D, 8, 20, 10, 1}, {0x11D, 8, 40, 20, 4}, {0x11D, 8, 255, 254, 9},
    {0x12B, 8, 60, 30, 0xE1}, {0xB, 3, 7, 3, 2},     {0xB, 3, 7, 1, 5},     {0xB, 3, 5, 3, 4},
    {0x7, 2, 3, 1, 1},        {0x1F, 4, 15, 7, 1},   {0x1F, 4, 11, 6, 9},   {0x25, 5, 31, 21, 3},
};

// One code with its encoder, decoder and the bit-serial field.
struct Code {
    explicit Code(const CodeParams& c)
        : params(c),
          field(c.poly, c.m),
          enc(field.ctx(), c.n, c.k, c.root),
          dec(field.ctx(), c.n, c.k, c.root) {}
    int32_t d() const { return params.n - params.k; }
    Bytes randomCodeword(std::mt19937& rng) {
        return enc.encode(reftest::randomMessage(params.k, field.q(), rng));
    }
    // alpha^e by the reference arithmetic.
    uint8_t alphaPow(int32_t e) const {
        uint8_t x = 1;
        for (int32_t i = 0; i < e; ++i)
            x = reftest::refMul(x, field.ctx()->primitive, params.poly, params.m);
        return x;
    }

    CodeParams params;
    RefField field;
    reftest::RsEncoder enc;
    reftest::RsDecoder dec;
};

std::string describe(const CodeParams& c) {
    return "poly " + std::to_string(c.poly) + " RS(" + std::to_string(c.n) + "," +
           std::to_string(c.k) + ") root " + std::to_string(c.root);
}

// Coefficient indices (n - 1 - p) of positions, in decreasing order: the order in which
// the root search finds them.
Bytes indicesDecreasing(const Positions& positions, int32_t n) {
    Bytes out;
    for (int32_t p : positions) out.push_back(static_cast<uint8_t>(n - 1 - p));
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

}  // namespace

// Berlekamp-Massey leaves S in place, so after correcting nu errors S's region holds the
// nu error indices, in decreasing order, followed by the untouched syndromes
// s_nu ... s_(n-k), each R evaluated at a root by the bit-serial arithmetic.
TEST(RsStages, SyndromesAndRootSearchIndicesInTheSyndromeRegion) {
    std::mt19937 rng(2024);
    for (const CodeParams& params : kCodes) {
        Code code(params);
        if (code.d() < 2) continue;  // a single error is beyond an n - k = 1 code
        SCOPED_TRACE(describe(params));
        for (int trial = 0; trial < 10; ++trial) {
            const Bytes cw = code.randomCodeword(rng);
            const int errors = 1 + static_cast<int>(rng() % static_cast<unsigned>(code.d() / 2));
            const reftest::Damaged dmg = reftest::damage(cw, errors, 0, code.field.q(), rng);
            Positions errorPositions;
            for (int32_t p = 0; p < params.n; ++p)
                if (dmg.word[static_cast<size_t>(p)] != cw[static_cast<size_t>(p)])
                    errorPositions.push_back(p);

            const reftest::DecodeRun run =
                reftest::runDecoder(Algo::BM, code.dec, dmg.word, Erasures::none(), false);
            ASSERT_EQ(run.status, ruxStatusOk);
            ASSERT_EQ(run.word, cw);
            const auto at = reftest::decodeRegions(Algo::BM, params.n, params.k, 0);
            const Bytes s = reftest::region(run, at.s, static_cast<size_t>(code.d() + 1));
            const Bytes want = indicesDecreasing(errorPositions, params.n);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), s.begin())) << "indices";
            for (int32_t i = errors; i <= code.d(); ++i) {
                // i >= 1 here: S[0] = 1 always lies under the first index.
                const uint8_t root = code.dec.ctx()->roots[i - 1];
                EXPECT_EQ(s[static_cast<size_t>(i)],
                          reftest::refEvalWord(dmg.word, root, code.field))
                    << "s_" << i;
            }
        }
    }
}

// With erasures only at damaged positions and no other error, both decoders end with the
// erasure locator Gamma = prod (1 + X_p x), X_p = alpha^(n-1-p), as the errata locator:
// its region holds Gamma's formal derivative, with Gamma's top coefficient left above
// the derivative's degree. The indices are the erased ones: found by the root search
// (Berlekamp-Massey, decreasing order), appended in list order (extended Euclid).
TEST(RsStages, ErasureLocatorAndItsDerivativeInTheLocatorRegion) {
    std::mt19937 rng(77);
    for (const CodeParams& params : kCodes) {
        Code code(params);
        SCOPED_TRACE(describe(params));
        for (int trial = 0; trial < 10; ++trial) {
            const Bytes cw = code.randomCodeword(rng);
            const int e = 1 + static_cast<int>(rng() % static_cast<unsigned>(code.d()));
            reftest::Damaged dmg = reftest::damage(cw, 0, e, code.field.q(), rng);
            const auto first = static_cast<size_t>(dmg.erasures[0]);
            dmg.word[first] = static_cast<uint8_t>(cw[first] ^ 1);  // at least one symbol wrong

            Bytes gamma = {1};  // coefficient i of x^i
            for (int32_t p : dmg.erasures) {
                const uint8_t x = code.alphaPow(params.n - 1 - p);
                Bytes next(gamma.size() + 1, 0);
                for (size_t i = 0; i < gamma.size(); ++i) {
                    next[i] ^= gamma[i];
                    next[i + 1] ^= reftest::refMul(gamma[i], x, params.poly, params.m);
                }
                gamma = next;
            }
            Bytes wantLocator = reftest::formalDerivative(gamma);
            wantLocator.resize(gamma.size() - 1, 0);
            wantLocator.push_back(gamma.back());

            for (Algo a : {Algo::BM, Algo::EE}) {
                SCOPED_TRACE(reftest::algoName(a));
                const reftest::DecodeRun run =
                    reftest::runDecoder(a, code.dec, dmg.word, Erasures::of(dmg.erasures), false);
                ASSERT_EQ(run.status, ruxStatusOk);
                ASSERT_EQ(run.word, cw);
                const auto at = reftest::decodeRegions(a, params.n, params.k, e);
                EXPECT_EQ(reftest::region(run, at.locator, wantLocator.size()), wantLocator);
                Bytes wantIndices;
                if (a == Algo::BM) {
                    wantIndices = indicesDecreasing(dmg.erasures, params.n);
                } else {
                    for (int32_t p : dmg.erasures)
                        wantIndices.push_back(static_cast<uint8_t>(params.n - 1 - p));
                }
                EXPECT_EQ(reftest::region(run, at.s, wantIndices.size()), wantIndices);
            }
        }
    }
}

// A codeword leaves every syndrome zero: the call returns at once with the word as
// passed, also with erasures listed, and writes nothing past S's region (S = 1).
TEST(RsFrame, ZeroSyndromeExitTouchesOnlyTheWordAndSyndromeRegions) {
    std::mt19937 rng(5);
    for (const CodeParams& params : kCodes) {
        Code code(params);
        SCOPED_TRACE(describe(params));
        const Bytes cw = code.randomCodeword(rng);
        const Positions listed = {0, params.n - 1};
        for (Algo a : {Algo::BM, Algo::EE}) {
            for (const Erasures& er :
                 {Erasures::none(),
                  Erasures::of(Positions(listed.begin(),
                                         listed.begin() + std::min<int32_t>(2, code.d())))}) {
                for (bool inPlace : {false, true}) {
                    const uint8_t fill = 0x5A;
                    const reftest::DecodeRun run =
                        reftest::runDecoder(a, code.dec, cw, er, inPlace, fill);
                    EXPECT_EQ(run.status, ruxStatusOk);
                    EXPECT_EQ(run.word, cw);
                    EXPECT_TRUE(run.guardsIntact);
                    const auto at = reftest::decodeRegions(a, params.n, params.k, er.effective());
                    Bytes wantS(static_cast<size_t>(code.d() + 1), 0);
                    wantS[0] = 1;
                    EXPECT_EQ(reftest::region(run, at.s, wantS.size()), wantS);
                    const auto rest =
                        run.buffer.begin() + at.s + static_cast<ptrdiff_t>(wantS.size());
                    EXPECT_TRUE(
                        std::all_of(rest, run.buffer.end(), [&](uint8_t b) { return b == fill; }))
                        << reftest::algoName(a) << (inPlace ? " in place" : " separate");
                }
            }
        }
    }
}

// The frame reverses a word at the buffer's start in place on the way in and out, and
// back on every early return: for any word (within capacity or not, listed positions
// repeated or not) decoding in place gives the status and the word of decoding from a
// separate array, and a failure leaves the word as passed either way.
TEST(RsFrame, InPlaceAndSeparateDecodingAgreeOnEveryWord) {
    std::mt19937 rng(4242);
    for (const CodeParams& params : kCodes) {
        Code code(params);
        SCOPED_TRACE(describe(params));
        for (int trial = 0; trial < 30; ++trial) {
            const Bytes cw = code.randomCodeword(rng);
            const int e = static_cast<int>(rng() % static_cast<unsigned>(code.d() + 1));
            const int errors = static_cast<int>(
                rng() % static_cast<unsigned>(std::min(params.n - e, code.d()) + 1));
            reftest::Damaged dmg = reftest::damage(cw, errors, e, code.field.q(), rng);
            if (e >= 2 && trial % 3 == 0) dmg.erasures[1] = dmg.erasures[0];
            for (Algo a : {Algo::BM, Algo::EE}) {
                SCOPED_TRACE(testing::Message()
                             << reftest::algoName(a) << " errors " << errors << " erasures " << e);
                const reftest::DecodeRun sep =
                    reftest::runDecoder(a, code.dec, dmg.word, Erasures::of(dmg.erasures), false);
                const reftest::DecodeRun inPlace =
                    reftest::runDecoder(a, code.dec, dmg.word, Erasures::of(dmg.erasures), true);
                EXPECT_EQ(sep.status, inPlace.status);
                EXPECT_EQ(sep.word, inPlace.word);
                if (sep.status != ruxStatusOk) {
                    EXPECT_EQ(sep.word, dmg.word);
                }
                EXPECT_TRUE(sep.guardsIntact && inPlace.guardsIntact);
            }
        }
    }
}
