// Extended-Euclid decoder: the worked examples over GF(2^3) (x^3 + x + 1, alpha = 2) with
// RS(7, 3), RS(7, 5) and RS(7, 6), root element 2, checked in the status, the word and
// the work buffer's regions (the locator, or the errata locator's derivative after a
// correction, the evaluator, the indices), each with the codeword separate and as the work
// buffer, and with no byte written past 5n - 4k + e + 5; a position erased twice; the
// entry checks in their order; the decoder that reports the errata
// positions on the same examples (the same word and buffer, the changed bytes and the
// erasures reported) and entry checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ruxdi.h"
#include "support/rs_decode_harness.h"

namespace {

using reftest::Algo;
using reftest::Erasures;
using reftest::WorkedCase;

using RSDecodeEE = reftest::WorkedCodes;

const reftest::Bytes kZero = reftest::kZeroWord7;
const reftest::Bytes kCodeword = reftest::kCodeword123;

// Locators and evaluators are not scaled: they are common multiples of the ones the
// Berlekamp-Massey decoder finds (4 times them for the single error). With erasures the
// locator column is the errata locator Lambda * Gamma.
const WorkedCase kCases[] = {
    {"one error", 7, 3, {0, 0, 5, 0, 0, 0, 0}, Erasures::none(), ruxStatusOk, kZero,
     {4, 5}, {4, 2}, {4}},
    {"two errors", 7, 3, {3, 0, 5, 0, 0, 0, 0}, Erasures::none(), ruxStatusOk, kZero,
     {1, 3, 3}, {1, 4, 2}, {6, 4}},
    // Lambda = 3 + x, Gamma = 1 + 5x; the found index comes first, then the erasure's.
    {"two errors, one erased", 7, 3, {3, 0, 5, 0, 0, 0, 0}, Erasures::of({0}), ruxStatusOk,
     kZero, {3, 5, 5}, {3, 7, 6}, {4, 6}},
    {"codeword", 7, 3, kCodeword, Erasures::none(), ruxStatusOk, kCodeword, {}, {}, {}},
    {"errors at positions 1 and 5", 7, 3, {1, 5, 3, 0, 0, 0, 3}, Erasures::none(),
     ruxStatusOk, kCodeword, {6, 3, 3}, {6, 5, 2}, {5, 1}},
    // e = n - k, delta = 4: no division, Lambda = 1, the indices all from the list.
    {"four erasures", 7, 3, {3, 4, 5, 6, 0, 0, 0}, Erasures::of({0, 1, 2, 3}), ruxStatusOk,
     kZero, {1, 7, 6, 1, 6}, {1, 0, 2, 7, 3}, {6, 5, 4, 3}},
    {"three errors", 7, 3, {1, 1, 1, 0, 0, 0, 0}, Erasures::none(), ruxStatusDecodeFailure,
     {1, 1, 1, 0, 0, 0, 0}, {5, 2, 2}, {}, {}},
    {"error in the constant term", 7, 3, {0, 0, 0, 0, 0, 0, 1}, Erasures::none(), ruxStatusOk,
     kZero, {1, 1}, {1}, {0}},
    {"codeword with erasures", 7, 3, kCodeword, Erasures::of({2, 4}), ruxStatusOk, kCodeword,
     {}, {}, {}},
    {"null list with count 3", 7, 3, {1, 5, 3, 0, 0, 0, 3}, Erasures::nullWithCount(3),
     ruxStatusOk, kCodeword, {6, 3, 3}, {6, 5, 2}, {5, 1}},
    // S = 1 + 6x already has degree delta = 1: Lambda = 1, no roots. The word is not a
    // codeword and nothing can be corrected: the call fails with the word as received.
    {"RS(7,5) constant locator", 7, 5, {0, 0, 0, 0, 0, 1, 4}, Erasures::none(),
     ruxStatusDecodeFailure,
     {0, 0, 0, 0, 0, 1, 4}, {1}, {1, 6}, {}},
    {"RS(7,6) one error", 7, 6, {0, 0, 0, 0, 0, 1, 0}, Erasures::none(), ruxStatusOk, kZero,
     {}, {}, {1}},
    {"RS(7,6) two errors", 7, 6, {0, 0, 0, 0, 0, 3, 0}, Erasures::none(), ruxStatusOk,
     {0, 0, 1, 0, 0, 3, 0}, {}, {}, {4}},
    // delta = 1: the modified syndromes 1 + 4x need no division.
    {"RS(7,6) one erasure", 7, 6, {0, 0, 0, 0, 0, 3, 0}, Erasures::of({5}), ruxStatusOk, kZero,
     {1, 2}, {1, 4}, {1}},
    // The modified syndromes 1 + x + 4x^2 have degree 2 <= delta = 3, so Lambda = 1 and the
    // errata locator is Gamma = (1 + 7x)^2, whose derivative vanishes everywhere. No index
    // can be corrected, so none is, and the call fails with the word as passed.
    {"position erased twice", 7, 3, {1, 6, 3, 0, 0, 1, 3}, Erasures::of({1, 1}),
     ruxStatusDecodeFailure, {1, 6, 3, 0, 0, 1, 3}, {}, {1, 1, 4}, {5, 5}},
};

TEST_F(RSDecodeEE, WorkedExamplesSeparateAndInPlace) {
    for (const WorkedCase& c : kCases) reftest::checkWorkedCase(Algo::EE, decoderFor(c.k), c);
}

TEST_F(RSDecodeEE, EntryChecksInOrderWriteNothing) {
    reftest::checkEntryOrder(Algo::EE, code73_);
    reftest::checkEntryOrder(Algo::EE, code73_, true);
}

}  // namespace
