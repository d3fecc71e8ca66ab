// Berlekamp-Massey decoder: the worked examples over GF(2^3) (x^3 + x + 1, alpha = 2) with
// RS(7, 3), RS(7, 5) and RS(7, 6), root element 2, checked in the status, the word and
// the work buffer's regions (the locator, or its derivative after a correction, the
// evaluator, the indices), each with the codeword separate and as the work buffer; the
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

using RSDecodeBM = reftest::WorkedCodes;

const reftest::Bytes kZero = reftest::kZeroWord7;
const reftest::Bytes kCodeword = reftest::kCodeword123;

const WorkedCase kCases[] = {
    {"one error", 7, 3, {0, 0, 5, 0, 0, 0, 0}, Erasures::none(), ruxStatusOk, kZero,
     {1, 6}, {1, 5}, {4}},
    {"two errors", 7, 3, {3, 0, 5, 0, 0, 0, 0}, Erasures::none(), ruxStatusOk, kZero,
     {1, 3, 3}, {1, 4, 2}, {6, 4}},
    // The erased position is one of the errors: the erasure locator 1 + 5x grows into
    // the same locator.
    {"two errors, one erased", 7, 3, {3, 0, 5, 0, 0, 0, 0}, Erasures::of({0}), ruxStatusOk,
     kZero, {1, 3, 3}, {1, 4, 2}, {6, 4}},
    {"codeword", 7, 3, kCodeword, Erasures::none(), ruxStatusOk, kCodeword, {}, {}, {}},
    {"codeword 0 2 3 6 1 7 4", 7, 3, {0, 2, 3, 6, 1, 7, 4}, Erasures::none(), ruxStatusOk,
     {0, 2, 3, 6, 1, 7, 4}, {}, {}, {}},
    {"errors at positions 1 and 5", 7, 3, {1, 5, 3, 0, 0, 0, 3}, Erasures::none(),
     ruxStatusOk, kCodeword, {1, 5, 5}, {1, 4, 6}, {5, 1}},
    // e = n - k: no iteration, the locator is the erasure locator.
    {"four erasures", 7, 3, {3, 4, 5, 6, 0, 0, 0}, Erasures::of({0, 1, 2, 3}), ruxStatusOk,
     kZero, {1, 7, 6, 1, 6}, {1, 0, 2, 7, 3}, {6, 5, 4, 3}},
    {"three errors", 7, 3, {1, 1, 1, 0, 0, 0, 0}, Erasures::none(), ruxStatusDecodeFailure,
     {1, 1, 1, 0, 0, 0, 0}, {1, 4, 4}, {}, {}},
    {"zero word with an erasure", 7, 3, kZero, Erasures::of({1}), ruxStatusOk, kZero, {}, {},
     {}},
    // A position named twice squares its factor; the locator stays a multiple of the
    // erasure locator, so it has a double root and fewer roots than its degree.
    {"position erased twice", 7, 3, {1, 6, 3, 0, 0, 1, 3}, Erasures::of({1, 1}),
     ruxStatusDecodeFailure, {1, 6, 3, 0, 0, 1, 3}, {}, {}, {}},
    {"null list with count 3", 7, 3, {1, 5, 3, 0, 0, 0, 3}, Erasures::nullWithCount(3),
     ruxStatusOk, kCodeword, {1, 5, 5}, {1, 4, 6}, {5, 1}},
    {"null list with count -1", 7, 3, {1, 5, 3, 0, 0, 0, 3}, Erasures::nullWithCount(-1),
     ruxStatusOk, kCodeword, {1, 5, 5}, {1, 4, 6}, {5, 1}},
    // s1 = 6, s2 = 0: the locator comes out as the constant 1, with no roots. The word is
    // not a codeword and nothing can be corrected, so the call fails with the word as
    // received.
    {"RS(7,5) constant locator", 7, 5, {0, 0, 0, 0, 0, 1, 4}, Erasures::none(),
     ruxStatusDecodeFailure,
     {0, 0, 0, 0, 0, 1, 4}, {1}, {1, 6}, {}},
    // One syndrome: the locator is 1 + s1 x.
    {"RS(7,6) one error", 7, 6, {0, 0, 0, 0, 0, 1, 0}, Erasures::none(), ruxStatusOk, kZero,
     {1, 2}, {1}, {1}},
    {"RS(7,6) two errors", 7, 6, {0, 0, 0, 0, 0, 3, 0}, Erasures::none(), ruxStatusOk,
     {0, 0, 1, 0, 0, 3, 0}, {1, 6}, {}, {4}},
    {"RS(7,6) one erasure", 7, 6, {0, 0, 0, 0, 0, 3, 0}, Erasures::of({5}), ruxStatusOk, kZero,
     {1, 2}, {1, 4}, {1}},
};

TEST_F(RSDecodeBM, WorkedExamplesSeparateAndInPlace) {
    for (const WorkedCase& c : kCases) reftest::checkWorkedCase(Algo::BM, decoderFor(c.k), c);
}

TEST_F(RSDecodeBM, EntryChecksInOrderWriteNothing) {
    reftest::checkEntryOrder(Algo::BM, code73_);
    reftest::checkEntryOrder(Algo::BM, code73_, true);
}

}  // namespace
