// Decoder test support: the two decoders' work-buffer layouts, and a decoder call in
// guard-byte buffers (the codeword separate from the work buffer, or the
// codeword passed as the work buffer itself) that records what the call left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ruxdi.h"
#include "support/guarded.h"
#include "support/ref_field.h"
#include "support/rs_blocks.h"

namespace reftest {

// Offsets of the regions that a decoder lays into its work buffer after R (which is at 0):
// S, the evaluator, the locator; for e erasures where the layout depends on them.
struct DecodeRegions {
    int32_t s;
    int32_t evaluator;
    int32_t locator;
};

// Where each decoder lays its regions, and how many bytes it may write for e erasures.
// Berlekamp-Massey: R (n), S (n - k + 1), T = Omega (n - k + 1), Lambda (n - k + 1).
// Extended Euclid: R (n), S (n - k + e + 1), Omega (n - k + 1), Lambda (n - k + 1),
// M (n - k + 2).
inline DecodeRegions decodeRegions(Algo a, int32_t n, int32_t k, int32_t e) {
    if (a == Algo::BM) return {n, 2 * n - k + 1, 3 * n - 2 * k + 2};
    return {n, 2 * n - k + e + 1, 3 * n - 2 * k + e + 2};
}
inline int32_t decodeBytesUsed(Algo a, int32_t n, int32_t k, int32_t e) {
    return a == Algo::BM ? 4 * n - 3 * k + 3 : 5 * n - 4 * k + e + 5;
}

// An erasure list as the decoders take it: an array (possibly null) and a count, by
// default the number of positions.
struct Erasures {
    std::vector<int32_t> positions;
    bool nullArray = false;
    bool countGiven = false;
    int32_t count = 0;

    static Erasures none() { return {}; }
    static Erasures of(std::vector<int32_t> p) { return {std::move(p), false, false, 0}; }
    static Erasures nullWithCount(int32_t c) { return {{}, true, true, c}; }
    static Erasures withCount(std::vector<int32_t> p, int32_t c) {
        return {std::move(p), false, true, c};
    }
    const int32_t* array() const { return nullArray ? nullptr : positions.data(); }
    int32_t size() const {
        return countGiven ? count : static_cast<int32_t>(positions.size());
    }
    // The number of erasures the decoder works with, for a list it accepts.
    int32_t effective() const { return nullArray ? 0 : size(); }
};

// What a decoder call left behind.
struct DecodeRun {
    RuxStatus status = ruxStatusOk;
    Bytes word;    // the codeword array after the call
    Bytes buffer;  // the whole work buffer after the call (in place: starting with the word)
    bool guardsIntact = false;  // nothing written outside the codeword array and the buffer
    bool bufferTailIntact = false;  // nothing written past the bytes the layout allows
    // The decoders that report positions: *corrected and positions[0 ... *corrected-1]
    // after ruxStatusOk (-1 and empty otherwise), and whether the two outputs were written
    // only as documented (nothing on a failure, nothing past *corrected, which lies in
    // 0 ... n - k, on ruxStatusOk) and nothing around them.
    int32_t corrected = -1;
    Positions positions;
    bool outputsAsDocumented = true;
};

// Runs one decoder on `received`, the plain one or, withPositions, the one that reports
// the errata positions (into n - k entries and a count, both in guarded storage). The
// work buffer has the size the query reports and is pre-filled with `fill`; the bytes
// beyond the layout's use for this erasure count must stay untouched.
inline DecodeRun runDecoder(Algo a, RsDecoder& dec, const Bytes& received,
                            const Erasures& erasures, bool inPlace, uint8_t fill = 0xC3,
                            bool withPositions = false) {
    const int32_t n = dec.n();
    const int32_t d = n - dec.k();
    const int32_t size = decodeBufferSize(a, dec.ctx());
    const auto used = static_cast<size_t>(decodeBytesUsed(a, n, dec.k(), erasures.effective()));
    Guarded buffer(static_cast<size_t>(size), fill);
    Guarded separate(static_cast<size_t>(n));
    Guarded positions(static_cast<size_t>(d) * sizeof(int32_t));
    Guarded corrected(sizeof(int32_t));
    uint8_t* word = inPlace ? buffer.data() : separate.data();
    std::memcpy(word, received.data(), received.size());
    auto* pos = reinterpret_cast<int32_t*>(positions.data());
    auto* count = reinterpret_cast<int32_t*>(corrected.data());

    DecodeRun run;
    run.status = withPositions ? decodePositionsCall(a, erasures.array(), erasures.size(), word,
                                                     pos, count, dec.ctx(), buffer.data())
                               : decodeCall(a, erasures.array(), erasures.size(), word,
                                            dec.ctx(), buffer.data());
    run.word.assign(word, word + n);
    run.buffer = buffer.snapshot();
    run.guardsIntact = buffer.guardsIntact() && separate.guardsIntact();
    run.bufferTailIntact = true;
    for (size_t i = used; i < run.buffer.size(); ++i)
        if (run.buffer[i] != fill) run.bufferTailIntact = false;

    const Bytes untouched(positions.size(), Guarded::kFill);
    const Bytes after = positions.snapshot();
    run.outputsAsDocumented = positions.guardsIntact() && corrected.guardsIntact();
    if (withPositions && run.status == ruxStatusOk) {
        run.corrected = *count;
        if (run.corrected < 0 || run.corrected > d) {
            run.outputsAsDocumented = false;
        } else {
            run.positions.assign(pos, pos + run.corrected);
            const auto written = static_cast<ptrdiff_t>(run.corrected) * 4;
            run.outputsAsDocumented = run.outputsAsDocumented &&
                                      std::equal(after.begin() + written, after.end(),
                                                 untouched.begin() + written);
        }
    } else {
        run.outputsAsDocumented = run.outputsAsDocumented && after == untouched &&
                                  corrected.equals(Bytes(sizeof(int32_t), Guarded::kFill));
    }
    return run;
}

// The decoder that reports positions, as runDecoder runs it.
inline DecodeRun runPositionsDecoder(Algo a, RsDecoder& dec, const Bytes& received,
                                     const Erasures& erasures, bool inPlace) {
    return runDecoder(a, dec, received, erasures, inPlace, 0xC3, true);
}

// What the positions decoders must report for a word decoded into `result`: the bytes
// that changed and the distinct erasures, ascending.
inline Positions changedOrErased(const Bytes& received, const Bytes& result,
                                 const Erasures& erasures) {
    std::vector<bool> marked(received.size(), false);
    for (size_t i = 0; i < received.size(); ++i) marked[i] = received[i] != result[i];
    for (int32_t i = 0; i < erasures.effective(); ++i)
        marked[static_cast<size_t>(erasures.positions[static_cast<size_t>(i)])] = true;
    Positions p;
    for (size_t i = 0; i < marked.size(); ++i)
        if (marked[i]) p.push_back(static_cast<int32_t>(i));
    return p;
}

// Bytes [at, at + count) of a run's work buffer.
inline Bytes region(const DecodeRun& run, int32_t at, size_t count) {
    return Bytes(run.buffer.begin() + at, run.buffer.begin() + at + static_cast<ptrdiff_t>(count));
}

// The formal derivative over GF(2^m), coefficients 0 ... deg - 1: the odd powers move
// down by one, the even ones vanish. A constant gives the single coefficient 0.
inline Bytes formalDerivative(const Bytes& p) {
    if (p.size() <= 1) return Bytes{0};
    Bytes d(p.size() - 1, 0);
    for (size_t i = 1; i < p.size(); i += 2) d[i - 1] = p[i];
    return d;
}

// The codes of the worked examples: GF(2^3) from x^3 + x + 1 (alpha = 2), root element 2
// (roots 2, 4, 3, 6, ...), RS(7, 3), RS(7, 5) and RS(7, 6).
class WorkedCodes : public testing::Test {
protected:
    RsDecoder& decoderFor(int32_t k) { return k == 3 ? code73_ : k == 5 ? code75_ : code76_; }

    RefField gf8_{0xB, 3};
    RsDecoder code73_{gf8_.ctx(), 7, 3, 2};
    RsDecoder code75_{gf8_.ctx(), 7, 5, 2};
    RsDecoder code76_{gf8_.ctx(), 7, 6, 2};
};

inline const Bytes kZeroWord7(7, 0);
inline const Bytes kCodeword123 = {1, 2, 3, 0, 0, 1, 3};  // RS(7, 3)'s encoding of 1, 2, 3

// One worked example of a decoder: the received word and erasure list, the status and
// word expected, and what the regions of the work buffer hold at the end (an empty vector
// is not checked). Polynomials are written lowest power first.
struct WorkedCase {
    const char* name;
    int32_t n;
    int32_t k;
    Bytes received;
    Erasures erasures;
    RuxStatus status;
    Bytes result;
    // The locator whose roots were searched and whose derivative the correction used (for
    // the extended-Euclid decoder with erasures, the errata locator Lambda * Gamma). After
    // a correction its region holds the derivative; after a decoding failure the locator.
    Bytes locator;
    Bytes evaluator;
    Bytes indices;  // the correction indices at the start of S's region
};

// Runs a worked example with the codeword separate from the buffer and in place, and
// checks everything the case states. The decoder that reports positions must leave the
// same word and work buffer, and report the changed bytes and the erasures.
inline void checkWorkedCase(Algo a, RsDecoder& dec, const WorkedCase& c) {
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (inPlace ? " (in place)" : " (separate)"));
        const DecodeRun run = runDecoder(a, dec, c.received, c.erasures, inPlace);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.word, c.result);
        EXPECT_TRUE(run.guardsIntact);
        EXPECT_TRUE(run.bufferTailIntact);
        const DecodeRun reported = runPositionsDecoder(a, dec, c.received, c.erasures, inPlace);
        EXPECT_EQ(reported.status, run.status);
        EXPECT_EQ(reported.buffer, run.buffer);
        EXPECT_TRUE(reported.guardsIntact && reported.outputsAsDocumented);
        if (run.status == ruxStatusOk) {
            EXPECT_EQ(reported.positions, changedOrErased(c.received, c.result, c.erasures));
        }
        const DecodeRegions at = decodeRegions(a, c.n, c.k, c.erasures.effective());
        if (!c.locator.empty()) {
            const Bytes want =
                c.status == ruxStatusOk ? formalDerivative(c.locator) : c.locator;
            EXPECT_EQ(region(run, at.locator, want.size()), want) << "locator region";
        }
        if (!c.evaluator.empty()) {
            EXPECT_EQ(region(run, at.evaluator, c.evaluator.size()), c.evaluator)
                << "evaluator region";
        }
        if (!c.indices.empty()) {
            EXPECT_EQ(region(run, at.s, c.indices.size()), c.indices) << "index region";
        }
    }
}

// A decoder's entry checks in their order, each failing argument alone and together with
// every later failing one: null codeword, context or buffer (and, withPositions, for the
// decoder that reports positions, null positions or count); a context of another kind; a
// rejected erasure list; a codeword byte that is not a field element. code must be over a
// field with m < 8 (so that a byte can lie outside it). Every refused call must leave the
// codeword, the work buffer and the positions and count byte for byte as they were, guard
// bytes included, whether the codeword is separate or the buffer itself.
inline void checkEntryOrder(Algo a, RsDecoder& code, bool withPositions = false) {
    const int32_t n = code.n();
    const int32_t d = n - code.k();
    const Bytes valid(static_cast<size_t>(n), 1);  // not a codeword: decoding would write
    Bytes foreign = valid;
    foreign[static_cast<size_t>(n / 2)] = 0xFF;  // not an element of a field with m < 8

    // A decoder context whose tag is an encoder's; the rest is never read.
    RsDecoder other(code.ctx()->field, n, code.k(), code.ctx()->roots[0]);
    other.ctx()->tag = 0x434D4170u;
    const RuxsRSDecodeContext_8u* wrongTag = other.ctx();

    enum Ctx { kGood, kNull, kWrongTag };
    struct Row {
        const char* name;
        bool nullWord;
        Ctx ctx;
        bool nullBuffer;
        Erasures erasures;
        bool foreignByte;
        RuxStatus status;
        bool nullPositions = false;  // rows with either null only run withPositions
        bool nullCorrected = false;
    };
    std::vector<int32_t> tooMany(static_cast<size_t>(d + 1));
    for (int32_t i = 0; i <= d; ++i) tooMany[static_cast<size_t>(i)] = i;
    const Erasures bad = Erasures::of({0, n});
    const Row rows[] = {
        {"null codeword", true, kGood, false, Erasures::none(), false, ruxStatusNullPointer},
        {"null context", false, kNull, false, Erasures::none(), false, ruxStatusNullPointer},
        {"null buffer", false, kGood, true, Erasures::none(), false, ruxStatusNullPointer},
        {"null codeword before tag, list, byte", true, kWrongTag, false, bad, true,
         ruxStatusNullPointer},
        {"null buffer before tag, list, byte", false, kWrongTag, true, bad, true,
         ruxStatusNullPointer},
        {"wrong tag", false, kWrongTag, false, Erasures::none(), false,
         ruxStatusContextMismatch},
        {"wrong tag before list, byte", false, kWrongTag, false, bad, true,
         ruxStatusContextMismatch},
        {"negative count", false, kGood, false, Erasures::withCount({0}, -1), false,
         ruxStatusBadArgument},
        {"count n - k + 1", false, kGood, false, Erasures::of(tooMany), false,
         ruxStatusBadArgument},
        {"position n", false, kGood, false, Erasures::of({1, n}), false, ruxStatusBadArgument},
        {"position -1", false, kGood, false, Erasures::of({-1}), false, ruxStatusBadArgument},
        {"list before byte", false, kGood, false, bad, true, ruxStatusBadArgument},
        {"byte outside the field", false, kGood, false, Erasures::none(), true,
         ruxStatusOutOfRange},
        {"byte outside the field, list given", false, kGood, false, Erasures::of({0, n - 1}),
         true, ruxStatusOutOfRange},
        {"byte outside the field, null list with count -1", false, kGood, false,
         Erasures::nullWithCount(-1), true, ruxStatusOutOfRange},
        {"null positions", false, kGood, false, Erasures::none(), false, ruxStatusNullPointer,
         true, false},
        {"null count", false, kGood, false, Erasures::none(), false, ruxStatusNullPointer,
         false, true},
        {"null positions before tag, list, byte", false, kWrongTag, false, bad, true,
         ruxStatusNullPointer, true, false},
        {"null count before tag, list, byte", false, kWrongTag, false, bad, true,
         ruxStatusNullPointer, false, true},
    };

    const int32_t size = decodeBufferSize(a, code.ctx());
    for (const Row& row : rows) {
        for (bool inPlace : {false, true}) {
            if (inPlace && (row.nullWord || row.nullBuffer)) continue;
            if (!withPositions && (row.nullPositions || row.nullCorrected)) continue;
            SCOPED_TRACE(std::string(row.name) + (inPlace ? " (in place)" : " (separate)"));
            Guarded buffer(static_cast<size_t>(size));
            Guarded separate(static_cast<size_t>(n));
            uint8_t* word = inPlace ? buffer.data() : separate.data();
            const Bytes& content = row.foreignByte ? foreign : valid;
            std::memcpy(word, content.data(), content.size());
            const Bytes bufferBefore = buffer.snapshot();
            const Bytes wordBefore = separate.snapshot();

            const RuxsRSDecodeContext_8u* ctx = row.ctx == kGood   ? code.ctx()
                                                : row.ctx == kNull ? nullptr
                                                                   : wrongTag;
            Guarded positions(static_cast<size_t>(d) * sizeof(int32_t));
            Guarded corrected(sizeof(int32_t));
            const Bytes positionsBefore = positions.snapshot();
            const Bytes correctedBefore = corrected.snapshot();
            uint8_t* wordArg = row.nullWord ? nullptr : word;
            uint8_t* bufferArg = row.nullBuffer ? nullptr : buffer.data();
            const RuxStatus got =
                withPositions
                    ? decodePositionsCall(
                          a, row.erasures.array(), row.erasures.size(), wordArg,
                          row.nullPositions ? nullptr : reinterpret_cast<int32_t*>(positions.data()),
                          row.nullCorrected ? nullptr : reinterpret_cast<int32_t*>(corrected.data()),
                          ctx, bufferArg)
                    : decodeCall(a, row.erasures.array(), row.erasures.size(), wordArg, ctx,
                                 bufferArg);
            EXPECT_EQ(got, row.status);
            EXPECT_TRUE(buffer.equals(bufferBefore));
            EXPECT_TRUE(separate.equals(wordBefore));
            EXPECT_TRUE(positions.equals(positionsBefore) && corrected.equals(correctedBefore));
            EXPECT_TRUE(buffer.guardsIntact() && separate.guardsIntact() &&
                        positions.guardsIntact() && corrected.guardsIntact());
        }
    }
}

}  // namespace reftest
