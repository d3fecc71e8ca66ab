// Side-by-side throughput of shard coding, in one process: this library's shard functions
// (ruxsRSEncodeShards_8u, ruxsRSCheckShards_8u on a clean stripe, ruxsRSRebuildShards_8u)
// against the erasure-coding libraries gf-complete (region multiply) and Jerasure (matrix
// encode and decode), and against per-codeword coding of the same columns, ours and
// libfec's. Our encoder also runs on the same shards each in an allocation of its own
// ("shards apart") and in one block with a line more between shards ("one block, padded"),
// against the stripe in one block whose shards lie a power of two apart when the shard
// length is one.
//
// Over GF(2^8) the peers apply the code's parity as a (n - k) x k matrix, derived from our
// per-codeword encoder (column i is the parity of the unit message e_i), so that they
// compute exactly our parity; every pass of every contender is checked byte for byte
// against the parity, the codewords or the erased shards, and a mismatch ends the program
// with status 1. Rebuilds erase the same shards in every column: half the parity count
// from the data shards and half from the parity shards, and as many data shards as there
// are parity shards.
//
// Rates are message bytes (k bytes per column) per second. For each shard size the
// contenders of a workload take turns within every repetition, in rotating order; each
// line gives the median rate and the median of the per-repetition ratios ours (shards) /
// this contender. The per-codeword contenders code the first --columns columns of the
// stripe (all of them up to 16 KiB shards), in codeword layout. A summary of the ratios
// by shard size ends the output.
//
//   ruxdi_vs_erasure [--code=255,223|64,48|15,11|all] [--sizes=4,8,16,64,256,1024]
//                    [--reps=N] [--ms=T] [--columns=N]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "erasure_peers.h"
#include "kernel_choice.h"
#include "libfec_peer.h"
#include "shard_stripe.h"

#ifndef RUXDI_BENCH_SIMD
#define RUXDI_BENCH_SIMD "unknown"
#endif

namespace {

using namespace ruxbench;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string code = "all";
    std::vector<int32_t> sizesKiB = {4, 8, 16, 64, 256, 1024};
    int32_t reps = 9;
    double ms = 40.0;
    int32_t columns = 16384;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: ruxdi_vs_erasure [--code=255,223|64,48|15,11|all] "
                         "[--sizes=4,8,16,64,256,1024] [--reps=N] [--ms=T] [--columns=N]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const auto [key, val] = splitOption(argv[i]);
        if (key == "--code") o.code = val;
        else if (key == "--reps") o.reps = std::max(1, std::atoi(val.c_str()));
        else if (key == "--ms") o.ms = std::max(1.0, std::atof(val.c_str()));
        else if (key == "--columns") o.columns = std::max(1, std::atoi(val.c_str()));
        else if (key == "--sizes") {
            o.sizesKiB.clear();
            std::stringstream in(val);
            std::string item;
            while (std::getline(in, item, ',')) o.sizesKiB.push_back(std::max(1, std::atoi(item.c_str())));
            if (o.sizesKiB.empty()) usage();
        } else usage();
    }
    return o;
}

// Contender names, also the keys of the summary.
constexpr const char* kOurShards = "ours, shards";
constexpr const char* kOurShardsApart = "ours, shards apart";
constexpr const char* kOurShardsPadded = "ours, one block, padded";
constexpr const char* kGfComplete = "gf-complete multiply_region";
constexpr const char* kJerEncode = "Jerasure matrix_encode";
constexpr const char* kJerDecode = "Jerasure matrix_decode";
constexpr const char* kJerPrepared = "Jerasure, matrix made once";
constexpr const char* kOurWords = "ours, per codeword";
constexpr const char* kOurBMWords = "ours BM, per codeword";
constexpr const char* kLibfec = "libfec, per codeword";

// One contender of a workload: `prepare` runs outside the clock before each measurement,
// `pass` is what is timed, `verify` checks the last pass's results.
struct Contender {
    const char* name;
    double bytesPerPass;
    std::function<void()> prepare;
    std::function<void()> pass;
    std::function<bool()> verify;
};

struct Result {
    std::string code, workload, contender;
    int32_t kib;
    double rate;   // message bytes per second, median
    double ratio;  // ours (shards) / this contender, median of the per-repetition ratios
};

// Bytes per second of `passes` passes, verified afterwards.
double measure(const Contender& c, int32_t passes, const std::string& where) {
    c.prepare();
    const auto t0 = Clock::now();
    for (int32_t p = 0; p < passes; ++p) c.pass();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!c.verify()) {
        std::fprintf(stderr, "%s: %s gave wrong bytes\n", where.c_str(), c.name);
        std::exit(1);
    }
    return c.bytesPerPass * passes / seconds;
}

// Times the contenders of one workload (the first is ours, shards) and prints a line each.
void runWorkload(const std::string& code, int32_t kib, const std::string& workload,
                 const std::vector<Contender>& who, const Options& o, std::vector<Result>& out) {
    const std::string where = code + ", " + std::to_string(kib) + " KiB, " + workload;
    std::vector<int32_t> passes;
    for (const Contender& c : who) {
        const double seconds = c.bytesPerPass / measure(c, 1, where);
        passes.push_back(std::max(1, static_cast<int32_t>(o.ms / 1e3 / seconds)));
    }
    std::vector<std::vector<double>> rates(who.size());
    for (int32_t r = 0; r < o.reps; ++r) {
        for (size_t j = 0; j < who.size(); ++j) {
            const size_t c = (j + static_cast<size_t>(r)) % who.size();
            rates[c].push_back(measure(who[c], passes[c], where));
        }
    }
    for (size_t c = 0; c < who.size(); ++c) {
        std::vector<double> ratio;
        for (size_t r = 0; r < rates[c].size(); ++r) ratio.push_back(rates[0][r] / rates[c][r]);
        const Result res{code, workload, who[c].name, kib, median(rates[c]), median(ratio)};
        std::printf("%-28s %-30s %10.1f", c == 0 ? workload.c_str() : "", who[c].name,
                    res.rate / 1e6);
        if (c > 0) std::printf(" %10.2fx", res.ratio);
        std::printf("\n");
        out.push_back(res);
    }
}

// Erased shards: `data` data shards spread over 0 ... k-1, then `parity` parity shards
// spread over k ... n-1.
std::vector<int32_t> erasurePattern(int32_t n, int32_t k, int32_t data, int32_t parity) {
    std::vector<int32_t> e;
    for (int32_t i = 0; i < data; ++i) e.push_back(i * (k / data));
    for (int32_t i = 0; i < parity; ++i) e.push_back(k + i * ((n - k) / parity));
    return e;
}

class ShardBench {
public:
    ShardBench(const CodeSpec& code, const Options& o)
        : code_(code), o_(o), ours_(code), fec_(ours_), matrix_(parityMatrix(ours_)),
          gf_(ours_.field()), jer_(ours_.field(), matrix_, code.k, code.n - code.k) {
        int32_t size = 0;
        if (ruxsRSEncodeShardsGetBufferSize_8u(ours_.encoder(), &size) != ruxStatusOk) die("encode size");
        encBuf_.resize(static_cast<size_t>(size));
        if (ruxsRSCheckShardsGetBufferSize_8u(ours_.decoder(), &size) != ruxStatusOk) die("check size");
        checkBuf_.resize(static_cast<size_t>(size));
        if (ruxsRSRebuildShardsGetBufferSize_8u(ours_.decoder(), &size) != ruxStatusOk)
            die("rebuild size");
        rebuildBuf_.resize(static_cast<size_t>(size));
        wordBuf_.resize(static_cast<size_t>(
            std::max({ours_.encodeBufferSize(), ours_.bmBufferSize(), ours_.eeBufferSize()})));
    }

    void run(std::vector<Result>& results) {
        std::printf("\n%s over GF(2^%d), field polynomial 0x%X, first root %u\n",
                    code_.name.c_str(), code_.m, static_cast<unsigned>(code_.poly),
                    static_cast<unsigned>(code_.root));
        if (code_.m == 8) std::printf("%s\n%s\n", gf_.note().c_str(), jer_.note().c_str());
        for (int32_t kib : o_.sizesKiB) runSize(kib, results);
    }

private:
    int32_t n() const { return code_.n; }
    int32_t k() const { return code_.k; }
    int32_t d() const { return code_.n - code_.k; }

    void runSize(int32_t kib, std::vector<Result>& results) {
        const int32_t len = kib * 1024;
        const int32_t cols = std::min(len, o_.columns);
        Stripe s(n(), len);
        fillCodewords(ours_, s, 11);
        const auto ulen = static_cast<size_t>(len);
        const auto un = static_cast<size_t>(n());
        const auto uk = static_cast<size_t>(k());
        std::vector<uint8_t> refParity(static_cast<size_t>(d()) * ulen);
        for (int32_t t = 0; t < d(); ++t)
            std::memcpy(refParity.data() + static_cast<size_t>(t) * ulen, s.shard(k() + t), ulen);
        const std::vector<uint8_t> words = columnsAsWords(s, cols);
        std::vector<uint8_t> out(words.size());
        const double stripeBytes = static_cast<double>(uk * ulen);
        const double wordBytes = static_cast<double>(uk) * cols;

        std::printf("\nshards of %d KiB (stripe %.1f MiB); per-codeword contenders on %d columns\n",
                    kib, static_cast<double>(un * ulen) / (1 << 20), cols);
        std::printf("%-28s %-30s %10s %11s\n", "workload", "contender", "MB/s", "shards/this");

        // The stripe in one block, and the same shards each in an allocation of its own or in
        // one block 64 bytes more apart, where the shards' addresses do not all lie a power
        // of two apart.
        Stripe apart(n(), len, Stripe::Layout::apart);
        Stripe padded(n(), len, Stripe::Layout::padded);
        for (int32_t i = 0; i < k(); ++i) {
            std::memcpy(apart.shard(i), s.shard(i), ulen);
            std::memcpy(padded.shard(i), s.shard(i), ulen);
        }
        auto parityOf = [&](Stripe* at) {
            return [&, at] {
                for (int32_t t = 0; t < d(); ++t) {
                    if (std::memcmp(at->shard(k() + t), refParity.data() + static_cast<size_t>(t) * ulen,
                                    ulen) != 0)
                        return false;
                }
                return true;
            };
        };
        auto clearParityOf = [&](Stripe* at) {
            return [&, at] {
                for (int32_t t = 0; t < d(); ++t) std::memset(at->shard(k() + t), 0, ulen);
            };
        };
        const auto parityOk = parityOf(&s);
        const auto clearParity = clearParityOf(&s);
        auto clearOut = [&] { std::fill(out.begin(), out.end(), uint8_t{0}); };
        auto wordsOk = [&] { return okWords_ && out == words; };

        // Encode, ours on both layouts.
        auto encodeShards = [&](Stripe* at) {
            return [&, at] {
                if (ruxsRSEncodeShards_8u(at->data(), at->parity(k()), len, ours_.encoder(),
                                          encBuf_.data()) != ruxStatusOk)
                    die("ruxsRSEncodeShards_8u");
            };
        };
        std::vector<Contender> enc;
        enc.push_back({kOurShards, stripeBytes, clearParity, encodeShards(&s), parityOk});
        enc.push_back({kOurShardsApart, stripeBytes, clearParityOf(&apart), encodeShards(&apart),
                       parityOf(&apart)});
        enc.push_back({kOurShardsPadded, stripeBytes, clearParityOf(&padded), encodeShards(&padded),
                       parityOf(&padded)});
        if (gf_.usable())
            enc.push_back({kGfComplete, stripeBytes, clearParity,
                           [&] { gf_.encode(matrix_, k(), d(), s.data(), s.parity(k()), len); },
                           parityOk});
        if (jer_.usable())
            enc.push_back({kJerEncode, stripeBytes, clearParity,
                           [&] { jer_.encode(s.all(), s.parity(k()), len); }, parityOk});
        enc.push_back({kOurWords, wordBytes, clearOut,
                       [&] {
                           bool ok = true;
                           for (size_t j = 0; j < static_cast<size_t>(cols); ++j)
                               ok &= ruxsRSEncode_8u(words.data() + j * un, out.data() + j * un,
                                                     ours_.encoder(), wordBuf_.data()) == ruxStatusOk;
                           okWords_ = ok;
                       },
                       wordsOk});
        enc.push_back({kLibfec, wordBytes, clearOut,
                       [&] {
                           for (size_t j = 0; j < static_cast<size_t>(cols); ++j) {
                               std::memcpy(out.data() + j * un, words.data() + j * un, uk);
                               fec_.encode(out.data() + j * un);
                           }
                           okWords_ = true;
                       },
                       wordsOk});
        runWorkload(code_.name, kib, "encode", enc, o_, results);

        // Clean check.
        int32_t bad = -2, first = -2;
        std::vector<Contender> chk;
        chk.push_back({kOurShards, stripeBytes, [&] { bad = first = -2; },
                       [&] {
                           if (ruxsRSCheckShards_8u(s.data(), len, &bad, &first, nullptr,
                                                    ours_.decoder(), checkBuf_.data()) != ruxStatusOk)
                               die("ruxsRSCheckShards_8u");
                       },
                       [&] { return bad == 0 && first == -1; }});
        addWordDecoders(chk, words, out, cols, {});
        runWorkload(code_.name, kib, "check, clean", chk, o_, results);

        // Rebuilds.
        for (const auto& e : {erasurePattern(n(), k(), d() / 2, d() / 2),
                              erasurePattern(n(), k(), d(), 0)}) {
            const int32_t ed = static_cast<int32_t>(std::count_if(
                e.begin(), e.end(), [&](int32_t p) { return p < k(); }));
            const std::string name =
                "rebuild " + std::to_string(ed) + " data" +
                (ed < d() ? " + " + std::to_string(d() - ed) + " parity" : std::string());
            std::vector<uint8_t> saved(e.size() * ulen);
            for (size_t i = 0; i < e.size(); ++i)
                std::memcpy(saved.data() + i * ulen, s.shard(e[i]), ulen);
            auto garble = [&] {
                for (int32_t p : e) std::memset(s.shard(p), 0x5A, ulen);
            };
            auto rebuilt = [&] {
                for (size_t i = 0; i < e.size(); ++i) {
                    if (std::memcmp(saved.data() + i * ulen, s.shard(e[i]), ulen) != 0) return false;
                }
                return true;
            };
            std::vector<Contender> rb;
            rb.push_back({kOurShards, stripeBytes, [&] { garble(); bad = first = -2; },
                          [&] {
                              if (ruxsRSRebuildShards_8u(e.data(), static_cast<int32_t>(e.size()),
                                                         s.all(), len, &bad, &first,
                                                         ours_.decoder(),
                                                         rebuildBuf_.data()) != ruxStatusOk)
                                  die("ruxsRSRebuildShards_8u");
                          },
                          [&] { return bad == 0 && first == -1 && rebuilt(); }});
            bool decoded = true;
            if (jer_.usable()) {
                rb.push_back({kJerDecode, stripeBytes, [&] { garble(); decoded = true; },
                              [&] { decoded &= jer_.decode(e, s.all(), s.parity(k()), len); },
                              [&] { return decoded && rebuilt(); }});
                if (!jer_.prepare(e)) die("jerasure_make_decoding_matrix");
                rb.push_back({kJerPrepared, stripeBytes, garble,
                              [&] { jer_.rebuildPrepared(s.all(), s.parity(k()), len); }, rebuilt});
            }
            addWordDecoders(rb, words, out, cols, e);
            runWorkload(code_.name, kib, name, rb, o_, results);
        }
    }

    // Our BM decoder and libfec's decoder on every word, with the given erasures (their
    // symbols replaced before the pass), in place on a copy as in the per-codeword
    // benchmark.
    void addWordDecoders(std::vector<Contender>& who, const std::vector<uint8_t>& words,
                         std::vector<uint8_t>& out, int32_t cols, const std::vector<int32_t>& e) {
        const auto un = static_cast<size_t>(n());
        received_ = words;
        for (size_t j = 0; j < static_cast<size_t>(cols); ++j) {
            for (int32_t p : e) received_[j * un + static_cast<size_t>(p)] ^= 1;
        }
        erasures_ = e;
        scratch_.resize(static_cast<size_t>(d()));
        const double bytes = static_cast<double>(k()) * cols;
        auto clear = [&out] { std::fill(out.begin(), out.end(), uint8_t{0}); };
        auto ok = [this, &out, &words] { return okWords_ && out == words; };
        // One pass of a per-codeword decoder: copy each received word, decode it in place.
        auto over = [this, &out, cols, un](auto decodeOne) {
            return [this, &out, cols, un, decodeOne] {
                bool all = true;
                const auto ne = static_cast<int32_t>(erasures_.size());
                for (size_t j = 0; j < static_cast<size_t>(cols); ++j) {
                    uint8_t* w = out.data() + j * un;
                    std::memcpy(w, received_.data() + j * un, un);
                    all &= decodeOne(w, ne);
                }
                okWords_ = all;
            };
        };
        who.push_back({kOurBMWords, bytes, clear, over([this](uint8_t* w, int32_t ne) {
                           return ruxsRSDecodeBM_8u(ne > 0 ? erasures_.data() : nullptr, ne, w,
                                                    ours_.decoder(), wordBuf_.data()) == ruxStatusOk;
                       }),
                       ok});
        who.push_back({kLibfec, bytes, clear, over([this](uint8_t* w, int32_t ne) {
                           return fec_.decode(w, erasures_.data(), ne, scratch_.data()) >= 0;
                       }),
                       ok});
    }

    const CodeSpec& code_;
    const Options& o_;
    Codec ours_;
    LibfecCodec fec_;
    std::vector<uint8_t> matrix_;
    GfCompletePeer gf_;
    JerasurePeer jer_;
    std::vector<uint8_t> encBuf_, checkBuf_, rebuildBuf_, wordBuf_, received_;
    std::vector<int32_t> erasures_;
    std::vector<int> scratch_;
    bool okWords_ = false;
};

// The goals: which ratio, and the least it should be.
struct Goal {
    const char* code;
    const char* workload;  // a prefix of the workload's name
    const char* against;
    double least;
};

void printSummary(const std::vector<Result>& results, const Options& o) {
    static constexpr Goal kGoals[] = {
        {"RS(255,223)", "encode", kLibfec, 60},
        {"RS(255,223)", "encode", kOurShardsApart, 0.9},
        {"RS(255,223)", "encode", kOurShardsPadded, 0},
        {"RS(255,223)", "encode", kGfComplete, 2.5},
        {"RS(255,223)", "encode", kJerEncode, 2.5},
        {"RS(255,223)", "check, clean", kLibfec, 60},
        {"RS(255,223)", "rebuild 16 data", kJerDecode, 2.5},
        {"RS(255,223)", "rebuild 32 data", kJerDecode, 2.5},
        {"RS(255,223)", "rebuild 16 data", kJerPrepared, 0},
        {"RS(255,223)", "rebuild 32 data", kJerPrepared, 0},
        {"RS(15,11)", "encode", kOurWords, 2},
        {"RS(15,11)", "check, clean", kOurBMWords, 2},
        {"RS(15,11)", "rebuild 2 data", kOurBMWords, 2},
        {"RS(15,11)", "rebuild 4 data", kOurBMWords, 2},
        {"RS(64,48)", "encode", kOurWords, 2},
        {"RS(64,48)", "check, clean", kOurBMWords, 2},
        {"RS(64,48)", "rebuild 8 data", kOurBMWords, 2},
        {"RS(64,48)", "rebuild 16 data", kOurBMWords, 2},
    };
    std::printf("\nsummary: ours (shards) / contender, by shard size (goal: the least ratio "
                "wanted, - none)\n");
    std::printf("%-12s %-28s %-28s %5s", "code", "workload", "against", "goal");
    for (int32_t kib : o.sizesKiB) {
        const std::string h = kib >= 1024 && kib % 1024 == 0 ? std::to_string(kib / 1024) + " MiB"
                                                             : std::to_string(kib) + " KiB";
        std::printf(" %8s", h.c_str());
    }
    std::printf("\n");
    for (const Goal& g : kGoals) {
        std::string workload;
        std::vector<double> row;
        for (int32_t kib : o.sizesKiB) {
            double v = -1;
            for (const Result& r : results) {
                if (r.code == g.code && r.contender == g.against && r.kib == kib &&
                    r.workload.rfind(g.workload, 0) == 0) {
                    v = r.ratio;
                    workload = r.workload;
                }
            }
            row.push_back(v);
        }
        if (workload.empty()) continue;
        char goal[16] = "-";
        if (g.least > 0) std::snprintf(goal, sizeof goal, "%gx", g.least);
        std::printf("%-12s %-28s %-28s %5s", g.code, workload.c_str(), g.against, goal);
        for (double v : row) {
            if (v < 0) std::printf(" %8s", "");
            else std::printf(" %7.2fx", v);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    std::vector<const CodeSpec*> codes;
    if (o.code == "all") {
        for (const auto& c : standardCodes()) codes.push_back(&c);
    } else {
        codes.push_back(&findCode(o.code));
    }
    std::printf("ruxdi: RUXDI_SIMD=%s, kernels %s: %s; %d repetitions, ~%.0f ms each\n",
                RUXDI_BENCH_SIMD, kernelChoiceHow(), kernelName(rux::rsKernelIsa()), o.reps, o.ms);
    std::printf("rates in MB/s of message bytes (k per column); shards/this: median ratio of "
                "ours (shards) to the contender\n");
    std::vector<Result> results;
    for (const CodeSpec* c : codes) {
        ShardBench b(*c, o);
        b.run(results);
    }
    std::printf("\nevery pass of every contender gave the expected bytes\n");
    printSummary(results, o);
    return 0;
}
