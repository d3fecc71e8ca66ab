// Randomised codec sweeps over thirty codes: m = 2 ... 8, full-length and shortened, n - k
// of 1, 2, odd values and 32, root elements other than alpha, and non-primitive field
// polynomials (where alpha is not x).
//
// Within capacity: for every pair (v errors, e erasures) with 2v + e <= n - k, a number of
// random patterns (100 at scale 1), each decoded by both decoders
// from a separate array and in place: every result must be ruxStatusOk with the sent
// codeword.
// Beyond capacity: 10 000 words per code at scale 1, each decoded by both decoders
// both ways: only ruxStatusOk or ruxStatusDecodeFailure, a failure leaving the word
// byte-identical, in place equal to separate. Every array ends at an inaccessible page and
// the extended-Euclid decoder must leave its buffer's unused tail alone. The figures of
// what the decoders return beyond capacity are printed per code.
//
// RUXDI_SWEEP_SCALE multiplies both counts (tools/reliability.sh: 0.25 under the
// sanitizers, 10 in its long form).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/reliability_codec.h"

namespace {

using reliability::SweepCode;
using reliability::Word;

struct CodeSpec {
    int m;
    int poly;
    int32_t n;
    int32_t k;
    uint8_t root;
};

const CodeSpec kCodes[] = {
    {2, 0x7, 3, 1, 1},         {2, 0x7, 3, 2, 3},         {3, 0xB, 7, 3, 2},
    {3, 0xD, 7, 6, 1},         {3, 0xB, 5, 2, 6},         {4, 0x13, 15, 11, 1},
    {4, 0x1F, 15, 9, 1},       {4, 0x19, 12, 7, 5},       {4, 0x13, 15, 14, 9},
    {4, 0x13, 15, 1, 2},       {5, 0x25, 31, 25, 1},      {5, 0x3D, 20, 13, 7},
    {5, 0x25, 31, 16, 30},     {6, 0x43, 63, 55, 2},      {6, 0x49, 40, 31, 1},
    {6, 0x43, 63, 1, 1},       {7, 0x89, 127, 95, 1},     {7, 0x83, 60, 57, 3},
    {7, 0x89, 127, 126, 100},  {8, 0x11D, 255, 223, 1},   {8, 0x11D, 255, 239, 2},
    {8, 0x11D, 255, 253, 0x53},{8, 0x11B, 255, 223, 1},   {8, 0x11B, 100, 68, 0x53},
    {8, 0x187, 64, 32, 5},     {8, 0x12B, 20, 10, 1},     {8, 0x11D, 2, 1, 1},
    {8, 0x163, 200, 199, 77},  {8, 0x11D, 33, 1, 1},      {8, 0x14D, 255, 222, 0x8E},
};

std::string codeName(const CodeSpec& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "GF%d_p%X_n%d_k%d_r%d", 1 << c.m, c.poly, c.n, c.k, c.root);
    return buf;
}

// Distinct random positions: the first `count` of a partial shuffle.
std::vector<int32_t> distinctPositions(std::mt19937& rng, int32_t n, int32_t count) {
    std::vector<int32_t> p(static_cast<size_t>(n));
    std::iota(p.begin(), p.end(), 0);
    for (int32_t i = 0; i < count; ++i) {
        const auto j = i + static_cast<int32_t>(rng() % static_cast<uint32_t>(n - i));
        std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
    }
    p.resize(static_cast<size_t>(count));
    return p;
}

// Damages v positions after the first e of pos with nonzero values and gives the first e
// any value.
Word damage(std::mt19937& rng, const Word& sent, const std::vector<int32_t>& pos, int32_t e, int32_t v, int32_t q) {
    Word w = sent;
    for (int32_t i = 0; i < e + v; ++i) {
        auto& b = w[static_cast<size_t>(pos[static_cast<size_t>(i)])];
        if (i < e) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(q));
        else b = static_cast<uint8_t>(b ^ (1 + rng() % static_cast<uint32_t>(q - 1)));
    }
    return w;
}

class CodecRandom : public ::testing::TestWithParam<CodeSpec> {
protected:
    const CodeSpec spec_ = GetParam();
    SweepCode code_{spec_.m, spec_.poly, spec_.n, spec_.k, spec_.root};
    const int32_t n = code_.n();
    const int32_t d = code_.redundancy();
    const int32_t q = code_.q();
    // A generator of its own for each test and code.
    std::mt19937 generator(uint32_t salt) const {
        return std::mt19937(static_cast<uint32_t>(spec_.n * 1000 + spec_.k * 7 + spec_.root) ^ salt);
    }
};

TEST_P(CodecRandom, EveryPatternWithinCapacityIsCorrectedByBothDecodersBothWays) {
    SweepCode& code = code_;
    std::mt19937 rng = generator(0x1111);
    const long per = reliability::sweepCount(100);
    long decodes = 0;
    for (int32_t e = 0; e <= d; ++e)
        for (int32_t v = 0; 2 * v + e <= d; ++v)
            for (long rep = 0; rep < per; ++rep) {
                const Word sent = code.encode(code.randomMessage(rng));
                std::vector<int32_t> pos = distinctPositions(rng, n, e + v);
                const Word received = damage(rng, sent, pos, e, v, q);
                std::vector<int32_t> erasures(pos.begin(), pos.begin() + e);
                // Without erasures, the list is empty or null (with any count).
                const bool nullList = e == 0 && (rng() & 1u);
                if (nullList) erasures.assign(rng() % 4, 0);
                for (int way = 0; way < 4; ++way) {
                    const auto r = code.decode(way >= 2, (way & 1) != 0, received, erasures, nullList);
                    ++decodes;
                    ASSERT_EQ(r.status, ruxStatusOk) << "v=" << v << " e=" << e << " way " << way;
                    ASSERT_EQ(r.word, sent) << "v=" << v << " e=" << e << " way " << way;
                    ASSERT_TRUE(r.clean) << "v=" << v << " e=" << e << " way " << way;
                }
            }
    RecordProperty("decodes", static_cast<int>(decodes));
}

TEST_P(CodecRandom, WordsBeyondCapacityGiveOnlyTheAllowedOutcomes) {
    SweepCode& code = code_;
    std::mt19937 rng = generator(0x2222);
    const long words = reliability::sweepCount(10000);
    long ok[2] = {0, 0};
    long okCodeword[2] = {0, 0};
    long okUnchanged[2] = {0, 0};
    long agree = 0;
    for (long i = 0; i < words; ++i) {
        const Word sent = code.encode(code.randomMessage(rng));
        Word received;
        std::vector<int32_t> erasures;
        const uint32_t kind = rng() % 4;
        if (kind == 0) {
            // Any word, with a valid erasure list.
            received.resize(static_cast<size_t>(n));
            for (auto& b : received) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(q));
            erasures = distinctPositions(rng, n, static_cast<int32_t>(rng() % static_cast<uint32_t>(d + 1)));
        } else {
            // Errors and erasures with 2v + e just past the capacity, or anywhere beyond.
            const auto e = static_cast<int32_t>(rng() % static_cast<uint32_t>(d + 1));
            int32_t v = (d - e) / 2 + 1;
            if (kind == 3) v += static_cast<int32_t>(rng() % static_cast<uint32_t>(n - e));
            v = std::min(v, n - e);  // e <= n - k < n leaves at least one
            const std::vector<int32_t> pos = distinctPositions(rng, n, e + v);
            received = damage(rng, sent, pos, e, v, q);
            erasures.assign(pos.begin(), pos.begin() + e);
        }
        // A list naming one position twice, now and then.
        if (erasures.size() >= 2 && rng() % 10 == 0) erasures[1] = erasures[0];
        SweepCode::Result sep[2];
        for (int dec = 0; dec < 2; ++dec) {
            sep[dec] = code.decode(dec == 1, false, received, erasures);
            const auto inPlace = code.decode(dec == 1, true, received, erasures);
            const auto& r = sep[dec];
            ASSERT_TRUE(r.status == ruxStatusOk || r.status == ruxStatusDecodeFailure) << "status " << r.status;
            if (r.status == ruxStatusDecodeFailure) {
                ASSERT_EQ(r.word, received) << "decoder " << dec;
            }
            ASSERT_TRUE(r.clean && inPlace.clean) << "decoder " << dec;
            ASSERT_EQ(inPlace.status, r.status) << "decoder " << dec;
            ASSERT_EQ(inPlace.word, r.word) << "decoder " << dec;
            if (r.status == ruxStatusOk) {
                ++ok[dec];
                if (code.isCodeword(r.word)) ++okCodeword[dec];
                else if (r.word == received) ++okUnchanged[dec];
                // Success hands back a codeword, however far the word was damaged.
                ASSERT_TRUE(code.isCodeword(r.word)) << "decoder " << dec;
            }
        }
        if (sep[0].status == sep[1].status && sep[0].word == sep[1].word) ++agree;
    }
    std::printf("%-28s %6ld words | BM Ok %6ld (codeword %6ld, unchanged non-codeword %5ld) | "
                "EE Ok %6ld (codeword %6ld, unchanged non-codeword %5ld) | agree %6ld\n",
                codeName(spec_).c_str(), words, ok[0], okCodeword[0], okUnchanged[0], ok[1], okCodeword[1],
                okUnchanged[1], agree);
}

INSTANTIATE_TEST_SUITE_P(ThirtyCodes, CodecRandom, ::testing::ValuesIn(kCodes),
                         [](const ::testing::TestParamInfo<CodeSpec>& p) { return codeName(p.param); });

}  // namespace
