// Eight threads share one field context, one encoder and one decoder context (each thread
// with its own messages, codewords, polynomials and work buffers) and make ten thousand
// calls each: element operations, polynomial products, divisions and evaluations over the
// shared field, irreducibility tests (which take work memory from the core library on
// whatever thread runs them), and encode-damage-decode round trips by both decoders. Every
// call's outputs go into a digest per call, which must equal the digest of the same call
// made on one thread beforehand. A second test does the same with the shard functions:
// stripes encoded, checked and rebuilt through the shared encoder and decoder contexts.
// The ThreadSanitizer preset runs this test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

// Stripes coded by many threads at once through the same two contexts: each call encodes a
// stripe of its own, damages a few bytes and checks it, erases up to n - k of its shards and
// rebuilds them. Shards of up to kStripeLen bytes, every other one off alignment by a byte.
constexpr int kStripeCalls = 48;
constexpr int32_t kStripeLen = 300;

class StripeWorker {
public:
    explicit StripeWorker(const Shared& s) : s_(s) {
        int32_t size = 0;
        EXPECT_EQ(ruxsRSEncodeShardsGetBufferSize_8u(s.enc(), &size), ruxStatusOk);
        encBuf_.resize(static_cast<size_t>(size));
        EXPECT_EQ(ruxsRSCheckShardsGetBufferSize_8u(s.dec(), &size), ruxStatusOk);
        checkBuf_.resize(static_cast<size_t>(size));
        EXPECT_EQ(ruxsRSRebuildShardsGetBufferSize_8u(s.dec(), &size), ruxStatusOk);
        rebuildBuf_.resize(static_cast<size_t>(size));
        for (int32_t i = 0; i < kN; ++i) {
            storage_[i].resize(static_cast<size_t>(kStripeLen) + 1);
            shards_[i] = storage_[i].data() + (i & 1);
        }
    }

    // Stripe call number i of thread t: everything follows from (t, i) alone.
    uint64_t call(int t, int i) {
        std::mt19937 rng(static_cast<uint32_t>(t * 7919 + i));
        Digest d;
        const auto len = static_cast<int32_t>(1 + rng() % kStripeLen);
        const auto bytes = static_cast<size_t>(len);
        for (int32_t s = 0; s < kK; ++s)
            for (size_t j = 0; j < bytes; ++j) shards_[s][j] = static_cast<uint8_t>(rng());
        d.add(ruxsRSEncodeShards_8u(shards_, shards_ + kK, len, s_.enc(), encBuf_.data()));
        for (int32_t s = kK; s < kN; ++s) d.add(shards_[s], bytes);

        const int damaged = static_cast<int>(rng() % 6);
        for (int j = 0; j < damaged; ++j) shards_[rng() % kN][rng() % bytes] ^= static_cast<uint8_t>(1 + rng() % 255);
        int32_t bad = -2;
        int32_t first = -2;
        uint8_t map[(kStripeLen + 7) / 8] = {};
        d.add(ruxsRSCheckShards_8u(shards_, len, &bad, &first, map, s_.dec(), checkBuf_.data()));
        d.add(bad);
        d.add(first);
        d.add(map, (bytes + 7) / 8);

        int32_t positions[kN];
        std::iota(positions, positions + kN, 0);
        const auto e = static_cast<int32_t>(rng() % (kN - kK + 1));
        for (int32_t j = 0; j < e; ++j) std::swap(positions[j], positions[j + static_cast<int32_t>(rng() % static_cast<uint32_t>(kN - j))]);
        for (int32_t j = 0; j < e; ++j)
            for (size_t b = 0; b < bytes; ++b) shards_[positions[j]][b] = static_cast<uint8_t>(rng());
        d.add(ruxsRSRebuildShards_8u(positions, e, shards_, len, &bad, &first, s_.dec(), rebuildBuf_.data()));
        d.add(bad);
        d.add(first);
        for (int32_t s = 0; s < kN; ++s) d.add(shards_[s], bytes);
        return d.h;
    }

private:
    const Shared& s_;
    std::vector<uint8_t> storage_[kN];
    uint8_t* shards_[kN] = {};
    std::vector<uint8_t> encBuf_;
    std::vector<uint8_t> checkBuf_;
    std::vector<uint8_t> rebuildBuf_;
};

std::vector<uint8_t> contextBytes(const Shared& shared) {
    std::vector<uint8_t> v;
    for (const auto* block : {&shared.field, &shared.encoder, &shared.decoder})
        v.insert(v.end(), reinterpret_cast<const uint8_t*>(block->data()),
                 reinterpret_cast<const uint8_t*>(block->data() + block->size()));
    return v;
}

// Every call of a worker W on one thread first, for the reference digests; then on kThreads
// threads at once, each with its own W, the contexts shared. The digests must match and
// the contexts stay as they were.
template <typename W>
void expectThreadsGetTheResultsOfOneThread(int calls) {
    const Shared shared = makeShared();
    const auto perThread = static_cast<size_t>(calls);
    std::vector<std::vector<uint64_t>> expected(kThreads, std::vector<uint64_t>(perThread));
    {
        auto w = std::make_unique<W>(shared);
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < calls; ++i) expected[static_cast<size_t>(t)][static_cast<size_t>(i)] = w->call(t, i);
    }
    const std::vector<uint8_t> contextsBefore = contextBytes(shared);
    std::vector<std::vector<uint64_t>> got(kThreads, std::vector<uint64_t>(perThread));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto w = std::make_unique<W>(shared);
            for (int i = 0; i < calls; ++i) got[static_cast<size_t>(t)][static_cast<size_t>(i)] = w->call(t, i);
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        int mismatches = 0;
        for (int i = 0; i < calls; ++i)
            mismatches += got[static_cast<size_t>(t)][static_cast<size_t>(i)] != expected[static_cast<size_t>(t)][static_cast<size_t>(i)];
        EXPECT_EQ(mismatches, 0) << "thread " << t;
    }
    EXPECT_TRUE(contextBytes(shared) == contextsBefore) << "a shared context changed";
}

TEST(Threads, EightThreadsSharingContextsGetTheResultsOfOneThread) {
    expectThreadsGetTheResultsOfOneThread<Worker>(kCalls);
}

TEST(Threads, EightThreadsCodingStripesThroughSharedContextsGetTheResultsOfOneThread) {
    expectThreadsGetTheResultsOfOneThread<StripeWorker>(kStripeCalls);
}

}  // namespace
