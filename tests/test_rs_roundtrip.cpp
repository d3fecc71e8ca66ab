// Encoding and decoding end to end, with both decoders, over many codes: full-length and
// shortened codes over GF(2^2) ... GF(2^8), fields whose polynomial is not primitive (so
// that alpha is not x), root elements other than alpha, n - k = 1.
//
// Oracles: within the code's capacity (2 nu + e <= n - k, distinct positions) every
// decoded word is the codeword sent, whatever the pattern (exhaustively for a small code,
// at random for the rest), with the codeword separate from the work buffer and in place;
// libfec decodes the same words to the same codewords. Beyond the capacity the two
// decoders may differ in status, but neither writes outside the codeword and its buffer,
// a failure leaves the word as passed, a success changes at most n - k symbols, and a
// success that lands on a codeword within the capacity of the received word is a unique
// decoding, which the other decoder must find too.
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
using reftest::RefField;
using reftest::RsDecoder;
using reftest::RsEncoder;

// 0x11B (x^8 + x^4 + x^3 + x + 1) and 0x1F (x^4 + x^3 + x^2 + x + 1) are irreducible but
// not primitive: their fields' alpha is 3, not x.
const CodeCase kCodes[] = {
    {"GF256_255_223_r2", 0x11D, 8, 255, 223, 2},
    {"GF256_255_223_r1", 0x11D, 8, 255, 223, 1},
    {"GF256_40_20_r32", 0x11D, 8, 40, 20, 32},
    {"GF256_20_10_r2", 0x11D, 8, 20, 10, 2},
    {"GF256_255_254_r2", 0x11D, 8, 255, 254, 2},
    {"GF256_NonPrimitivePoly_255_239_r7", 0x11B, 8, 255, 239, 7},
    {"GF128_127_111_r2", 0x89, 7, 127, 111, 2},
    {"GF64_63_50_r1", 0x43, 6, 63, 50, 1},
    {"GF32_31_21_r8", 0x25, 5, 31, 21, 8},
    {"GF16_NonPrimitivePoly_15_9_r5", 0x1F, 4, 15, 9, 5},
    {"GF16_12_4_r3", 0x13, 4, 12, 4, 3},
    {"GF8_7_3_r2", 0xB, 3, 7, 3, 2},
    {"GF8_7_1_r1", 0xB, 3, 7, 1, 1},
    {"GF8_7_6_r2", 0xB, 3, 7, 6, 2},
    {"GF8_5_2_r2", 0xB, 3, 5, 2, 2},
    {"GF4_3_1_r1", 0x7, 2, 3, 1, 1},
    {"GF4_3_2_r2", 0x7, 2, 3, 2, 2},
};

using RSRoundTrip = reftest::RsCodeTest;

// Random within-capacity patterns, every split of n - k between errors and erasures.
TEST_P(RSRoundTrip, BothDecodersRestoreTheSentCodewordWithinCapacity) {
    std::mt19937 rng(static_cast<unsigned>(n() * 131 + d()));
    const int trials = n() > 100 ? 4 : 12;
    for (int erasures = 0; erasures <= d(); ++erasures) {
        for (int errors = 0; 2 * errors + erasures <= d(); ++errors) {
            for (int trial = 0; trial < trials; ++trial) {
                const Bytes sent = randomCodeword(rng);
                const reftest::Damaged dmg = reftest::damage(sent, errors, erasures, q(), rng);
                const Erasures list = Erasures::of(dmg.erasures);
                for (Algo a : {Algo::BM, Algo::EE}) {
                    const bool inPlace = (trial % 2) == 1;
                    SCOPED_TRACE(std::string(reftest::algoName(a)) + " errors " +
                                 std::to_string(errors) + " erasures " +
                                 std::to_string(erasures) + (inPlace ? " in place" : ""));
                    const DecodeRun run = reftest::runDecoder(a, dec_, dmg.word, list, inPlace);
                    ASSERT_EQ(run.status, ruxStatusOk);
                    ASSERT_EQ(run.word, sent);
                    ASSERT_TRUE(run.guardsIntact);
                    ASSERT_TRUE(run.bufferTailIntact);
                }
            }
        }
    }
}

// libfec decodes the same damaged words to the same codewords.
TEST_P(RSRoundTrip, LibfecAgreesWithinCapacity) {
    if (!reftest::libfecAvailable()) GTEST_SKIP() << "libfec not available for this build";
    reftest::LibfecCode ref(field_.ctx(), n(), GetParam().k, GetParam().root);
    if (!ref.ok()) GTEST_SKIP() << "libfec builds its fields from x only";
    std::mt19937 rng(static_cast<unsigned>(n() * 7 + d()));
    for (int trial = 0; trial < 100; ++trial) {
        const Bytes sent = randomCodeword(rng);
        const int erasures = below(rng, d() + 1);
        const int errors = below(rng, (d() - erasures) / 2 + 1);
        const reftest::Damaged dmg = reftest::damage(sent, errors, erasures, q(), rng);
        Bytes theirs = dmg.word;
        ASSERT_GE(ref.decode(theirs, dmg.erasures), 0);
        ASSERT_EQ(theirs, sent);
        for (Algo a : {Algo::BM, Algo::EE}) {
            const DecodeRun run =
                reftest::runDecoder(a, dec_, dmg.word, Erasures::of(dmg.erasures), false);
            ASSERT_EQ(run.status, ruxStatusOk) << reftest::algoName(a);
            ASSERT_EQ(run.word, theirs) << reftest::algoName(a);
        }
    }
}

// Beyond the capacity: too many errors for the erasures given, random words, and erasure
// lists that name a position twice.
TEST_P(RSRoundTrip, BeyondCapacityWritesOnlyCodewordAndBufferAndFailsCleanly) {
    std::mt19937 rng(static_cast<unsigned>(n() * 17 + d()));
    std::uniform_int_distribution<int> symbol(0, q() - 1);
    std::uniform_int_distribution<int32_t> position(0, n() - 1);
    int failures = 0;
    for (int trial = 0; trial < 150; ++trial) {
        const Bytes sent = randomCodeword(rng);
        Bytes received;
        std::vector<int32_t> erased;
        const int kind = d() >= 2 ? trial % 3 : trial % 2;
        if (kind == 0) {
            // Errors and erasures together just past the capacity, or well past it.
            const int erasures = below(rng, d() + 1);
            const int minErrors = (d() - erasures) / 2 + 1;
            const int errors = std::min(minErrors + below(rng, 3), n() - erasures);
            const reftest::Damaged dmg = reftest::damage(sent, errors, erasures, q(), rng);
            received = dmg.word;
            erased = dmg.erasures;
        } else if (kind == 1) {
            received.resize(static_cast<size_t>(n()));
            for (auto& b : received) b = static_cast<uint8_t>(symbol(rng));
            const int erasures = below(rng, d() + 1);
            for (int i = 0; i < erasures; ++i) erased.push_back(position(rng));
        } else {
            // A listed position repeated: the list is accepted, its factor squared. One
            // error, so the word is not a codeword.
            received = reftest::damage(sent, 1, 0, q(), rng).word;
            const auto count = static_cast<size_t>(2 + below(rng, d() - 1));
            erased.push_back(position(rng));
            erased.push_back(erased.front());
            while (erased.size() < count) erased.push_back(position(rng));
            std::shuffle(erased.begin(), erased.end(), rng);
        }
        const Erasures list = Erasures::of(erased);

        DecodeRun runs[2];
        int i = 0;
        for (Algo a : {Algo::BM, Algo::EE}) {
            const bool inPlace = (trial % 2) == 1;
            SCOPED_TRACE(std::string(reftest::algoName(a)) + " trial " + std::to_string(trial) +
                         (inPlace ? " in place" : ""));
            DecodeRun& run = runs[i++];
            run = reftest::runDecoder(a, dec_, received, list, inPlace);
            ASSERT_TRUE(run.guardsIntact);
            ASSERT_TRUE(run.bufferTailIntact);
            ASSERT_TRUE(run.status == ruxStatusOk || run.status == ruxStatusDecodeFailure)
                << run.status;
            // A squared erasure factor leaves a double root in the errata locator, where
            // no error value can be found: a word that is not a codeword cannot decode.
            if (kind == 2) {
                EXPECT_EQ(run.status, ruxStatusDecodeFailure);
            }
            if (run.status == ruxStatusDecodeFailure) {
                ++failures;
                ASSERT_EQ(run.word, received);
            } else {
                int changed = 0;
                for (int32_t p = 0; p < n(); ++p)
                    changed += run.word[static_cast<size_t>(p)] != received[static_cast<size_t>(p)];
                ASSERT_LE(changed, d());
                // Success always hands back a codeword, whatever the damage.
                ASSERT_TRUE(isCodeword(run.word));
            }
        }

        // A result that is a codeword within the capacity of the received word (counting
        // changes at unlisted positions as errors; the list must name distinct positions)
        // is the only such codeword, so both decoders must return it.
        std::vector<int32_t> distinct = erased;
        std::sort(distinct.begin(), distinct.end());
        if (std::adjacent_find(distinct.begin(), distinct.end()) != distinct.end()) continue;
        for (int j = 0; j < 2; ++j) {
            const DecodeRun& run = runs[j];
            if (run.status != ruxStatusOk || !isCodeword(run.word)) continue;
            int errors = 0;
            for (int32_t p = 0; p < n(); ++p)
                if (run.word[static_cast<size_t>(p)] != received[static_cast<size_t>(p)] &&
                    !std::binary_search(distinct.begin(), distinct.end(), p))
                    ++errors;
            if (2 * errors + static_cast<int>(erased.size()) > d()) continue;
            EXPECT_EQ(runs[1 - j].status, ruxStatusOk) << "trial " << trial;
            EXPECT_EQ(runs[1 - j].word, run.word) << "trial " << trial;
        }
    }
    // Most of these words are uncorrectable; the failure path must have been taken.
    if (d() >= 4) {
        EXPECT_GT(failures, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, RSRoundTrip, testing::ValuesIn(kCodes), codeName);

// Every pattern within the capacity of RS(7, 3) over GF(2^3), root element 2: each pair of
// error positions with each pair of non-zero error values, and each error with each pair
// of erasures, for a few messages; both decoders, separate and in place.
TEST(RSRoundTripExhaustive, EveryPatternOfRS73IsCorrected) {
    RefField field(0xB, 3);
    RsEncoder enc(field.ctx(), 7, 3, 2);
    RsDecoder dec(field.ctx(), 7, 3, 2);
    ASSERT_EQ(enc.status(), ruxStatusOk);
    ASSERT_EQ(dec.status(), ruxStatusOk);
    for (const Bytes& msg : {Bytes{0, 0, 0}, Bytes{1, 2, 3}, Bytes{7, 5, 6}}) {
        const Bytes sent = enc.encode(msg);
        int checked = 0;
        auto check = [&](const Bytes& word, const Erasures& list) {
            for (Algo a : {Algo::BM, Algo::EE}) {
                for (bool inPlace : {false, true}) {
                    const DecodeRun run = reftest::runDecoder(a, dec, word, list, inPlace);
                    ASSERT_EQ(run.status, ruxStatusOk) << reftest::algoName(a);
                    ASSERT_EQ(run.word, sent) << reftest::algoName(a);
                    ASSERT_TRUE(run.guardsIntact && run.bufferTailIntact);
                    ++checked;
                }
            }
        };
        for (int p1 = 0; p1 < 7; ++p1) {
            for (int p2 = p1 + 1; p2 < 7; ++p2) {
                for (int v1 = 1; v1 < 8; ++v1) {
                    for (int v2 = 1; v2 < 8; ++v2) {
                        Bytes word = sent;
                        word[static_cast<size_t>(p1)] ^= static_cast<uint8_t>(v1);
                        word[static_cast<size_t>(p2)] ^= static_cast<uint8_t>(v2);
                        check(word, Erasures::none());
                        // p1 with error v1, p2 erased with value v2 - 1 (0 included), one
                        // more erasure on the next free position.
                        for (int p3 = 0; p3 < 7; ++p3) {
                            if (p3 == p1 || p3 == p2) continue;
                            Bytes mixed = sent;
                            mixed[static_cast<size_t>(p1)] ^= static_cast<uint8_t>(v1);
                            mixed[static_cast<size_t>(p2)] ^= static_cast<uint8_t>(v2 - 1);
                            mixed[static_cast<size_t>(p3)] = 0;
                            check(mixed, Erasures::of({p2, p3}));
                        }
                    }
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

}  // namespace
