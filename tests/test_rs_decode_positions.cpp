// The decoders that report the errata positions (ruxsRSDecodeBMPositions_8u,
// ruxsRSDecodeEEPositions_8u), over full-length and shortened codes of several fields.
//
// Oracles: within the capacity the positions are exactly the injected errors and the
// listed erasures, and the word is the sent codeword; the word and the whole work buffer
// are byte for byte those of the plain decoder (one body behind both entry points); the
// two decoders agree; libfec's decode_rs_char, which reports the positions it corrected,
// locates the same errors. The edge cases (a codeword with and without erasures, an erasure
// whose byte is right, a repeated erasure, a failure) and beyond-capacity words go
// through guarded outputs: nothing written on a failure, nothing past the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ruxdi.h"
#include "support/libfec_ref.h"
#include "support/ref_field.h"
#include "support/rs_blocks.h"
#include "support/rs_code_fixture.h"
#include "support/rs_decode_harness.h"

namespace {

using reftest::Algo;
using reftest::below;
using reftest::Bytes;
using reftest::CodeCase;
using reftest::codeName;
using reftest::DecodeRun;
using reftest::Erasures;
using reftest::Positions;
using reftest::RefField;
using reftest::RsDecoder;

// 0x11B and 0x1F are irreducible but not primitive (alpha is not x; libfec cannot take
// those fields).
const CodeCase kCodes[] = {
    {"GF256_255_223_r2", 0x11D, 8, 255, 223, 2},
    {"GF256_Shortened_64_48_r1", 0x11D, 8, 64, 48, 1},
    {"GF256_NonPrimitivePoly_255_239_r7", 0x11B, 8, 255, 239, 7},
    {"GF128_127_111_r2", 0x89, 7, 127, 111, 2},
    {"GF64_Shortened_40_30_r1", 0x43, 6, 40, 30, 1},
    {"GF32_31_21_r8", 0x25, 5, 31, 21, 8},
    {"GF16_NonPrimitivePoly_15_9_r5", 0x1F, 4, 15, 9, 5},
    {"GF16_Shortened_12_4_r3", 0x13, 4, 12, 4, 3},
    {"GF8_7_3_r2", 0xB, 3, 7, 3, 2},
    {"GF4_3_1_r1", 0x7, 2, 3, 1, 1},
};

class RSDecodePositions : public reftest::RsCodeTest {
protected:
    // Both decoders with positions, separate or in place: the same word and buffer as the
    // plain decoder, outputs written only as documented. Returns the two runs.
    std::vector<DecodeRun> decodeBoth(const Bytes& received, const Erasures& list, bool inPlace) {
        std::vector<DecodeRun> runs;
        for (Algo a : {Algo::BM, Algo::EE}) {
            SCOPED_TRACE(reftest::algoName(a));
            const DecodeRun plain = reftest::runDecoder(a, dec_, received, list, inPlace);
            DecodeRun run = reftest::runPositionsDecoder(a, dec_, received, list, inPlace);
            EXPECT_EQ(run.status, plain.status);
            EXPECT_EQ(run.word, plain.word);
            EXPECT_EQ(run.buffer, plain.buffer);
            EXPECT_TRUE(run.guardsIntact && run.bufferTailIntact && run.outputsAsDocumented);
            runs.push_back(std::move(run));
        }
        return runs;
    }
};

// Every split of n - k between errors and erasures: the positions are the injected ones.
TEST_P(RSDecodePositions, WithinCapacityTheInjectedErrorsAndErasures) {
    std::mt19937 rng(static_cast<unsigned>(n() * 29 + d()));
    const int trials = n() > 100 ? 3 : 8;
    for (int erasures = 0; erasures <= d(); ++erasures) {
        for (int errors = 0; 2 * errors + erasures <= d(); ++errors) {
            for (int trial = 0; trial < trials; ++trial) {
                SCOPED_TRACE("errors " + std::to_string(errors) + " erasures " +
                             std::to_string(erasures));
                const Bytes sent = randomCodeword(rng);
                const reftest::Damaged dmg = reftest::damage(sent, errors, erasures, q(), rng);
                const Erasures list = Erasures::of(dmg.erasures);
                // Every error changes its byte; the erasures are listed whatever they hold.
                const Positions injected = reftest::changedOrErased(dmg.word, sent, list);
                ASSERT_EQ(injected.size(), static_cast<size_t>(errors + erasures));
                for (const DecodeRun& run : decodeBoth(dmg.word, list, trial % 2 == 1)) {
                    ASSERT_EQ(run.status, ruxStatusOk);
                    ASSERT_EQ(run.word, sent);
                    ASSERT_EQ(run.positions, injected);
                }
            }
        }
    }
}

// libfec finds the same errors. Its list is the roots of its own errata locator, which
// can leave out an erasure whose byte was right (and gives nothing for a word whose
// syndromes are zero); with the listed erasures added it must be ours.
TEST_P(RSDecodePositions, LibfecLocatesTheSameErrors) {
    if (!reftest::libfecAvailable()) GTEST_SKIP() << "libfec not available for this build";
    reftest::LibfecCode ref(field_.ctx(), n(), GetParam().k, GetParam().root);
    if (!ref.ok()) GTEST_SKIP() << "libfec builds its fields from x only";
    std::mt19937 rng(static_cast<unsigned>(n() * 5 + d()));
    for (int trial = 0; trial < 120; ++trial) {
        const Bytes sent = randomCodeword(rng);
        const int erasures = below(rng, d() + 1);
        const int errors = below(rng, (d() - erasures) / 2 + 1);
        const reftest::Damaged dmg = reftest::damage(sent, errors, erasures, q(), rng);
        Bytes theirs = dmg.word;
        Positions located;
        ASSERT_GE(ref.decode(theirs, dmg.erasures, &located), 0);
        ASSERT_EQ(theirs, sent);
        Positions expected = located;
        expected.insert(expected.end(), dmg.erasures.begin(), dmg.erasures.end());
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        for (const DecodeRun& run : decodeBoth(dmg.word, Erasures::of(dmg.erasures), trial % 2 == 1)) {
            ASSERT_EQ(run.status, ruxStatusOk);
            ASSERT_EQ(run.positions, expected) << "trial " << trial;
        }
    }
}

// Beyond the capacity: what a success reports is where the word changed and the distinct
// erasures; a failure writes neither output. Lists with a repeated position included.
TEST_P(RSDecodePositions, BeyondCapacityReportsTheChangesOrNothing) {
    std::mt19937 rng(static_cast<unsigned>(n() * 43 + d()));
    std::uniform_int_distribution<int> symbol(0, q() - 1);
    std::uniform_int_distribution<int32_t> position(0, n() - 1);
    for (int trial = 0; trial < 150; ++trial) {
        Bytes received;
        std::vector<int32_t> erased;
        if (trial % 2 == 0) {
            const int erasures = below(rng, d() + 1);
            const int errors = std::min((d() - erasures) / 2 + 1 + below(rng, 3), n() - erasures);
            const reftest::Damaged dmg = reftest::damage(randomCodeword(rng), errors, erasures,
                                                         q(), rng);
            received = dmg.word;
            erased = dmg.erasures;
        } else {
            received.resize(static_cast<size_t>(n()));
            for (auto& b : received) b = static_cast<uint8_t>(symbol(rng));
            const int erasures = below(rng, d() + 1);
            for (int i = 0; i < erasures; ++i) erased.push_back(position(rng));
        }
        const Erasures list = Erasures::of(erased);
        for (const DecodeRun& run : decodeBoth(received, list, trial % 4 >= 2)) {
            if (run.status == ruxStatusOk) {
                ASSERT_EQ(run.positions, reftest::changedOrErased(received, run.word, list))
                    << "trial " << trial;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, RSDecodePositions, testing::ValuesIn(kCodes), codeName);

// The edges of the report on RS(7, 3) over GF(2^3) (x^3 + x + 1), root element 2, whose
// codeword 1 2 3 0 0 1 3 encodes 1 2 3.
TEST(RSDecodePositionsEdges, CodewordsRightErasuresRepeatsAndFailures) {
    RefField field(0xB, 3);
    RsDecoder dec(field.ctx(), 7, 3, 2);
    ASSERT_EQ(dec.status(), ruxStatusOk);
    const Bytes cw = reftest::kCodeword123;
    struct Case {
        const char* name;
        Bytes received;
        Erasures erasures;
        RuxStatus status;
        Positions positions;  // checked on ruxStatusOk
    };
    const Case cases[] = {
        {"codeword, no erasures", cw, Erasures::none(), ruxStatusOk, {}},
        {"codeword, null list with count 3", cw, Erasures::nullWithCount(3), ruxStatusOk, {}},
        {"codeword, erasures listed out of order and repeated", cw, Erasures::of({5, 1, 5}),
         ruxStatusOk, {1, 5}},
        {"one error, an erasure whose byte is right", {1, 2, 3, 0, 6, 1, 3}, Erasures::of({0}),
         ruxStatusOk, {0, 4}},
        {"two errors", {1, 5, 3, 0, 0, 0, 3}, Erasures::none(), ruxStatusOk, {1, 5}},
        {"an erasure that is also an error", {1, 5, 3, 0, 0, 0, 3}, Erasures::of({5}),
         ruxStatusOk, {1, 5}},
        {"four erasures", {0, 0, 0, 0, 0, 1, 3}, Erasures::of({3, 0, 2, 1}), ruxStatusOk,
         {0, 1, 2, 3}},
        {"three errors", {1, 1, 1, 0, 0, 0, 0}, Erasures::none(), ruxStatusDecodeFailure, {}},
        {"an error and a repeated erasure", {1, 6, 3, 0, 0, 1, 3}, Erasures::of({1, 1}),
         ruxStatusDecodeFailure, {}},
    };
    for (const Case& c : cases) {
        for (Algo a : {Algo::BM, Algo::EE}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " " + reftest::algoName(a) +
                             (inPlace ? " in place" : ""));
                const DecodeRun run = reftest::runPositionsDecoder(a, dec, c.received, c.erasures, inPlace);
                EXPECT_EQ(run.status, c.status);
                EXPECT_TRUE(run.guardsIntact && run.bufferTailIntact && run.outputsAsDocumented);
                if (c.status == ruxStatusOk) {
                    EXPECT_EQ(run.word, cw);
                    EXPECT_EQ(run.positions, c.positions);
                    EXPECT_EQ(run.corrected, static_cast<int32_t>(c.positions.size()));
                } else {
                    EXPECT_EQ(run.word, c.received);
                }
            }
        }
    }
}

}  // namespace
