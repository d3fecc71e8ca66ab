// Eight threads share one field context, one encoder and one decoder context (each thread
// with its own messages, codewords, polynomials and work buffers) and make ten thousand
// calls each: element operations, polynomial products, divisions and evaluations over the
// shared field, irreducibility tests (which take work memory from the core library on
// whatever thread runs them), and encode-damage-decode round trips by both decoders. Every
// call's outputs go into a digest per call, which must equal the digest of the same call
// made on one thread beforehand. The ThreadSanitizer preset runs this test.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "ruxdi.h"

namespace {

constexpr int kThreads = 8;
constexpr int kCalls = 10000;
constexpr int32_t kN = 255;
constexpr int32_t kK = 223;

// The shared, read-only contexts.
struct Shared {
    std::vector<uint64_t> field;
    std::vector<uint64_t> encoder;
    std::vector<uint64_t> decoder;
    const RuxsGFContext_8u* f() const { return reinterpret_cast<const RuxsGFContext_8u*>(field.data()); }
    const RuxsRSEncodeContext_8u* enc() const { return reinterpret_cast<const RuxsRSEncodeContext_8u*>(encoder.data()); }
    const RuxsRSDecodeContext_8u* dec() const { return reinterpret_cast<const RuxsRSDecodeContext_8u*>(decoder.data()); }
};

std::vector<uint64_t> words(int32_t bytes) { return std::vector<uint64_t>((static_cast<size_t>(bytes) + 7) / 8, 0); }

Shared makeShared() {
    Shared s;
    int32_t size = 0;
    ruxsGFGetSize_8u(8, &size);
    s.field = words(size);
    const uint8_t poly[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
    EXPECT_EQ(ruxsGFInit_8u(8, poly, reinterpret_cast<RuxsGFContext_8u*>(s.field.data())), ruxStatusOk);
    ruxsRSEncodeGetSize_8u(kN, kK, &size);
    s.encoder = words(size);
    EXPECT_EQ(ruxsRSEncodeInit_8u(kN, kK, s.f(), 1, reinterpret_cast<RuxsRSEncodeContext_8u*>(s.encoder.data())),
              ruxStatusOk);
    ruxsRSDecodeGetSize_8u(kN, kK, &size);
    s.decoder = words(size);
    EXPECT_EQ(ruxsRSDecodeInit_8u(kN, kK, s.f(), 1, reinterpret_cast<RuxsRSDecodeContext_8u*>(s.decoder.data())),
              ruxStatusOk);
    return s;
}

// FNV-1a over everything a call returned.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <typename T>
    void add(const T& v) {
        add(&v, sizeof v);
    }
};

// One thread's private storage: polynomial blocks and codec buffers.
class Worker {
public:
    explicit Worker(const Shared& s) : s_(s) {
        for (auto& p : polys_) {
            p = words(rux_polySize(40));
            ruxsPolyGFInit_8u(s.f(), 40, poly(&p));
        }
        int32_t size = 0;
        ruxsRSEncodeGetBufferSize_8u(s.enc(), &size);
        encBuf_.resize(static_cast<size_t>(size));
        ruxsRSDecodeEEGetBufferSize_8u(s.dec(), &size);  // the larger of the two
        decBuf_.resize(static_cast<size_t>(size));
    }

    // Call number i of thread t: its kind and arguments follow from (t, i) alone.
    uint64_t call(int t, int i) {
        std::mt19937 rng(static_cast<uint32_t>(t * 1000003 + i));
        Digest d;
        switch (i % 4) {
            case 0: elements(rng, d); break;
            case 1: polynomials(rng, d); break;
            case 2: irreducibility(rng, d); break;
            default: codec(rng, d, (i / 4) % 2 == 1); break;
        }
        return d.h;
    }

private:
    static int32_t rux_polySize(int32_t d) {
        int32_t size = 0;
        ruxsPolyGFGetSize_8u(d, &size);
        return size;
    }
    static RuxsPolyGF_8u* poly(std::vector<uint64_t>* p) { return reinterpret_cast<RuxsPolyGF_8u*>(p->data()); }
    RuxsPolyGF_8u* P(int j) { return poly(&polys_[static_cast<size_t>(j)]); }

    void elements(std::mt19937& rng, Digest& d) {
        for (int j = 0; j < 8; ++j) {
            const auto a = static_cast<uint8_t>(rng());
            const auto b = static_cast<uint8_t>(rng());
            uint8_t r[5] = {};
            d.add(ruxsGFMul_8u(a, b, &r[0], s_.f()));
            d.add(ruxsGFDiv_8u(a, b, &r[1], s_.f()));
            d.add(ruxsGFPow_8u(a, static_cast<int32_t>(rng()), &r[2], s_.f()));
            d.add(ruxsGFLogAlpha_8u(a, &r[3], s_.f()));
            d.add(ruxsGFInv_8u(b, &r[4], s_.f()));
            d.add(r, sizeof r);
        }
    }

    void polynomials(std::mt19937& rng, Digest& d) {
        uint8_t c[20];
        for (int j = 0; j < 2; ++j) {
            const auto deg = static_cast<int32_t>(rng() % 20);
            for (auto& v : c) v = static_cast<uint8_t>(rng());
            ruxsPolyGFSetCoeffs_8u(c, deg, P(j));
        }
        d.add(ruxsPolyGFMul_8u(P(0), P(1), P(2)));
        d.add(ruxsPolyGFDiv_8u(P(2), P(1), P(3), P(4)));
        uint8_t v = 0;
        d.add(ruxsPolyGFValue_8u(P(2), static_cast<uint8_t>(rng()), &v));
        d.add(v);
        for (int j = 2; j <= 4; ++j) {
            uint8_t* coeffs = nullptr;
            int32_t degree = 0;
            ruxsPolyGFGetRef_8u(&coeffs, &degree, nullptr, P(j));
            d.add(degree);
            d.add(coeffs, static_cast<size_t>(degree) + 1);
        }
    }

    void irreducibility(std::mt19937& rng, Digest& d) {
        const auto deg = static_cast<int32_t>(2 + rng() % 14);
        uint8_t c[16];
        for (auto& v : c) v = static_cast<uint8_t>(rng() & 1u);
        c[deg] = 1;
        ruxsPolyGFSetCoeffs_8u(c, deg, P(5));
        int32_t flag = -1;
        d.add(ruxsPolyGFIrreducible_8u(P(5), &flag));
        d.add(flag);
        d.add(ruxsPolyGFPrimitive_8u(P(5), 0, &flag));
        d.add(flag);
    }

    void codec(std::mt19937& rng, Digest& d, bool euclid) {
        uint8_t msg[kK];
        uint8_t cw[kN];
        for (auto& v : msg) v = static_cast<uint8_t>(rng());
        d.add(ruxsRSEncode_8u(msg, cw, s_.enc(), encBuf_.data()));
        d.add(cw, sizeof cw);
        const int errors = static_cast<int>(rng() % 20);  // up to 16 correctable, beyond too
        for (int j = 0; j < errors; ++j) cw[rng() % kN] ^= static_cast<uint8_t>(1 + rng() % 255);
        int32_t erasures[4];
        const auto count = static_cast<int32_t>(rng() % 5);
        for (auto& e : erasures) e = static_cast<int32_t>(rng() % kN);
        const RuxStatus st = euclid ? ruxsRSDecodeEE_8u(erasures, count, cw, s_.dec(), decBuf_.data())
                                    : ruxsRSDecodeBM_8u(erasures, count, cw, s_.dec(), decBuf_.data());
        d.add(st);
        d.add(cw, sizeof cw);
    }

    const Shared& s_;
    std::vector<uint64_t> polys_[6];
    std::vector<uint8_t> encBuf_;
    std::vector<uint8_t> decBuf_;
};

TEST(Threads, EightThreadsSharingContextsGetTheResultsOfOneThread) {
    const Shared shared = makeShared();
    // One thread first: the reference digests.
    std::vector<std::vector<uint64_t>> expected(kThreads, std::vector<uint64_t>(kCalls));
    {
        Worker w(shared);
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kCalls; ++i) expected[static_cast<size_t>(t)][static_cast<size_t>(i)] = w.call(t, i);
    }
    // Then all at once, each thread with its own storage, contexts shared.
    const std::vector<uint8_t> contextsBefore = [&] {
        std::vector<uint8_t> v;
        for (const auto* block : {&shared.field, &shared.encoder, &shared.decoder})
            v.insert(v.end(), reinterpret_cast<const uint8_t*>(block->data()),
                     reinterpret_cast<const uint8_t*>(block->data() + block->size()));
        return v;
    }();
    std::vector<std::vector<uint64_t>> got(kThreads, std::vector<uint64_t>(kCalls));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Worker w(shared);
            for (int i = 0; i < kCalls; ++i) got[static_cast<size_t>(t)][static_cast<size_t>(i)] = w.call(t, i);
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        int mismatches = 0;
        for (int i = 0; i < kCalls; ++i)
            mismatches += got[static_cast<size_t>(t)][static_cast<size_t>(i)] != expected[static_cast<size_t>(t)][static_cast<size_t>(i)];
        EXPECT_EQ(mismatches, 0) << "thread " << t;
    }
    std::vector<uint8_t> contextsAfter;
    for (const auto* block : {&shared.field, &shared.encoder, &shared.decoder})
        contextsAfter.insert(contextsAfter.end(), reinterpret_cast<const uint8_t*>(block->data()),
                             reinterpret_cast<const uint8_t*>(block->data() + block->size()));
    EXPECT_TRUE(contextsAfter == contextsBefore) << "a shared context changed";
}

}  // namespace
