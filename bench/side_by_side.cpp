// Side-by-side throughput of this library's codec and libfec on the same random words,
// in one process. For each code and workload every contender (our encoder, or our two
// decoders, and libfec) runs over the same pool of prepared words; the contenders take
// turns within each repetition, in rotating order, so slow drift of the machine hits all
// of them alike. Each line gives the median throughput over the repetitions and the
// median of the per-repetition ratios ours/libfec. Every decode of every pass is checked
// to have restored the codeword; a mismatch ends the program with status 1. The heading
// names the kernels the library's run-time choice takes on this machine (or the version
// the build forces); the last line gives what that choice costs per codec call, against
// a clean RS(255,223) decode of the same run.
//
//   ruxdi_vs_libfec [--code=255,223|64,48|15,11|all] [--reps=N] [--words=N] [--ms=T]
//                   [--decoder=bm|ee|both]
//
// --once runs one unmeasured pass of one contender, for instruction counting under
// callgrind (tools/bench.sh --callgrind):
//
//   ruxdi_vs_libfec --once --codec=encode|bm|ee|libfec --code=255,223 --workload=KEY
//                   [--words=N]
//
// It prints "calls=N": how many times the measured library entry point ran in all
// (preparing the words encodes them too), to divide the collected instruction count by.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kernel_choice.h"
#include "libfec_peer.h"

// The build's RUXDI_SIMD setting (cmake/RuxdiKernels.cmake), for the heading.
#ifndef RUXDI_BENCH_SIMD
#define RUXDI_BENCH_SIMD "unknown"
#endif

namespace {

using namespace ruxbench;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string code = "all";
    std::string decoder = "both";
    std::string codec = "bm";
    std::string workload = "clean";
    int32_t reps = 9;
    int32_t words = 512;
    double ms = 40.0;  // target time of one measurement
    bool once = false;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: ruxdi_vs_libfec [--code=255,223|64,48|15,11|all] [--reps=N] "
                 "[--words=N] [--ms=T] [--decoder=bm|ee|both]\n"
                 "       ruxdi_vs_libfec --once --codec=encode|bm|ee|libfec|libfec-encode "
                 "--code=C --workload=encode|clean|half|full|erasures|mixed [--words=N]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const auto [key, val] = splitOption(argv[i]);
        if (key == "--code") o.code = val;
        else if (key == "--decoder") o.decoder = val;
        else if (key == "--codec") o.codec = val;
        else if (key == "--workload") o.workload = val;
        else if (key == "--reps") o.reps = std::max(1, std::atoi(val.c_str()));
        else if (key == "--words") o.words = std::max(1, std::atoi(val.c_str()));
        else if (key == "--ms") o.ms = std::max(1.0, std::atof(val.c_str()));
        else if (key == "--once") o.once = true;
        else usage();
    }
    return o;
}

// The contenders. Each pass runs over all words and leaves its results in `out` (one
// n-byte array per word) and `ok` (whether the call reported success).
enum class Who { OurEncoder, OurBM, OurEE, Libfec };

const char* label(Who w) {
    switch (w) {
        case Who::OurEncoder: return "encoder";
        case Who::OurBM: return "BM";
        case Who::OurEE: return "EE";
        case Who::Libfec: return "libfec";
    }
    return "?";
}

struct Bench {
    const Codec& ours;
    const LibfecCodec& fec;
    const Workload& w;
    const std::vector<Sample>& samples;
    std::vector<uint8_t> out;
    std::vector<uint8_t> ok;
    std::vector<uint8_t> buf;
    std::vector<int> scratch;

    Bench(const Codec& c, const LibfecCodec& f, const Workload& wl, const std::vector<Sample>& s)
        : ours(c), fec(f), w(wl), samples(s),
          out(s.size() * static_cast<size_t>(c.code().n)), ok(s.size()),
          buf(static_cast<size_t>(std::max({c.encodeBufferSize(), c.bmBufferSize(),
                                             c.eeBufferSize()}))),
          scratch(static_cast<size_t>(c.code().n - c.code().k)) {}

    uint8_t* word(size_t i) { return out.data() + i * static_cast<size_t>(ours.code().n); }

    // Kept out of line so that callgrind and profiles see one pass as one function.
    __attribute__((noinline)) void pass(Who who) {
        const size_t n = static_cast<size_t>(ours.code().n);
        const size_t k = static_cast<size_t>(ours.code().k);
        for (size_t i = 0; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            uint8_t* cw = word(i);
            const auto ne = static_cast<int32_t>(s.erasures.size());
            switch (who) {
                case Who::OurEncoder:
                    if (w.encode) {
                        ok[i] = ruxsRSEncode_8u(s.message.data(), cw, ours.encoder(),
                                                buf.data()) == ruxStatusOk;
                    }
                    break;
                case Who::OurBM:
                    std::memcpy(cw, s.received.data(), n);
                    ok[i] = ruxsRSDecodeBM_8u(s.erasures.data(), ne, cw, ours.decoder(),
                                              buf.data()) == ruxStatusOk;
                    break;
                case Who::OurEE:
                    std::memcpy(cw, s.received.data(), n);
                    ok[i] = ruxsRSDecodeEE_8u(s.erasures.data(), ne, cw, ours.decoder(),
                                              buf.data()) == ruxStatusOk;
                    break;
                case Who::Libfec:
                    if (w.encode) {
                        std::memcpy(cw, s.message.data(), k);
                        fec.encode(cw);
                        ok[i] = 1;
                    } else {
                        std::memcpy(cw, s.received.data(), n);
                        ok[i] = fec.decode(cw, s.erasures.data(), ne, scratch.data()) >= 0;
                    }
                    break;
            }
        }
    }

    // Every word of the last pass must be its codeword, reported as a success.
    bool verify() {
        const size_t n = static_cast<size_t>(ours.code().n);
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!ok[i] || std::memcmp(word(i), samples[i].codeword.data(), n) != 0) return false;
        }
        return true;
    }

    // Codewords per second over `passes` passes, each pass verified outside the clock.
    double measure(Who who, int32_t passes) {
        Clock::duration total{};
        for (int32_t p = 0; p < passes; ++p) {
            const auto t0 = Clock::now();
            pass(who);
            total += Clock::now() - t0;
            if (!verify()) {
                std::fprintf(stderr, "%s: %s, %s did not restore every codeword\n",
                             ours.code().name.c_str(), w.name.c_str(), label(who));
                std::exit(1);
            }
        }
        const double seconds = std::chrono::duration<double>(total).count();
        return static_cast<double>(samples.size()) * passes / seconds;
    }
};

// The CPU's model and the flags that matter for the kernels, from /proc/cpuinfo.
void printCpu() {
    std::ifstream in("/proc/cpuinfo");
    std::string line, model, flags;
    while (std::getline(in, line) && (model.empty() || flags.empty())) {
        if (model.empty() && line.rfind("model name", 0) == 0) model = line.substr(line.find(':') + 2);
        if (flags.empty() && line.rfind("flags", 0) == 0) flags = line.substr(line.find(':') + 1).append(" ");
    }
    std::string shown;
    for (const char* f : {"sse2", "ssse3", "sse4_1", "avx", "avx2", "avx512f", "avx512bw",
                          "avx512vl", "avx512vbmi", "gfni", "vpclmulqdq", "pclmulqdq"}) {
        std::string word(" ");
        word.append(f);
        if (flags.find(word + " ") != std::string::npos) shown.append(word);
    }
    std::printf("CPU: %s;%s\n", model.empty() ? "unknown" : model.c_str(), shown.c_str());
}

int runTable(const Options& o) {
    std::vector<const CodeSpec*> codes;
    if (o.code == "all") {
        for (const auto& c : standardCodes()) codes.push_back(&c);
    } else {
        codes.push_back(&findCode(o.code));
    }
    std::vector<Who> decoders;
    if (o.decoder == "bm" || o.decoder == "both") decoders.push_back(Who::OurBM);
    if (o.decoder == "ee" || o.decoder == "both") decoders.push_back(Who::OurEE);
    if (decoders.empty()) usage();

    printCpu();
    std::printf("ruxdi: RUXDI_SIMD=%s, kernels %s: %s; %d words per pass, %d repetitions, "
                "~%.0f ms each\n",
                RUXDI_BENCH_SIMD, kernelChoiceHow(), kernelName(rux::rsKernelIsa()), o.words,
                o.reps, o.ms);
    double cleanDecodeNs = 0;  // RS(255,223), clean words, BM: the choice's yardstick
    for (const CodeSpec* code : codes) {
        const Codec ours(*code);
        const LibfecCodec fec(ours);
        std::printf("\n%s over GF(2^%d), field polynomial 0x%X, first root %u\n",
                    code->name.c_str(), code->m, static_cast<unsigned>(code->poly),
                    static_cast<unsigned>(code->root));
        std::printf("%-26s %-8s %12s %12s %12s\n", "workload", "ours", "ours kcw/s",
                    "libfec kcw/s", "ours/libfec");
        for (const Workload& w : standardWorkloads(*code)) {
            const auto samples = makeSamples(ours, w, o.words, 7);
            Bench b(ours, fec, w, samples);
            std::vector<Who> who = w.encode ? std::vector<Who>{Who::OurEncoder} : decoders;
            who.push_back(Who::Libfec);

            // Calibrate: passes per measurement so that one takes about o.ms.
            std::vector<int32_t> passes;
            for (Who c : who) {
                const double rate = b.measure(c, 1);
                const double perPass = static_cast<double>(o.words) / rate * 1e3;
                passes.push_back(std::max(1, static_cast<int32_t>(o.ms / perPass)));
            }
            std::vector<std::vector<double>> rates(who.size());
            for (int32_t r = 0; r < o.reps; ++r) {
                for (size_t j = 0; j < who.size(); ++j) {
                    const size_t c = (j + static_cast<size_t>(r)) % who.size();
                    rates[c].push_back(b.measure(who[c], passes[c]));
                }
            }
            const size_t lf = who.size() - 1;
            for (size_t c = 0; c < lf; ++c) {
                std::vector<double> ratio;
                for (int32_t r = 0; r < o.reps; ++r)
                    ratio.push_back(rates[c][static_cast<size_t>(r)] /
                                    rates[lf][static_cast<size_t>(r)]);
                std::printf("%-26s %-8s %12.1f %12.1f %11.2fx\n", w.name.c_str(), label(who[c]),
                            median(rates[c]) / 1e3, median(rates[lf]) / 1e3, median(ratio));
                if (code->n == 255 && code->k == 223 && w.name == "clean" && who[c] == Who::OurBM)
                    cleanDecodeNs = 1e9 / median(rates[c]);
            }
        }
    }
    std::printf("\nall decodes restored their codewords\n");
    const double choiceNs = kernelChoiceNanoseconds();
    std::printf("kernel choice: %.2f ns per codec call", choiceNs);
    if (cleanDecodeNs > 0) {
        std::printf(", %.2f %% of a clean RS(255,223) BM decode (%.0f ns)",
                    100.0 * choiceNs / cleanDecodeNs, cleanDecodeNs);
    }
    std::printf("\n");
    return 0;
}

int runOnce(const Options& o) {
    const CodeSpec& code = findCode(o.code);
    const Codec ours(code);
    const LibfecCodec fec(ours);
    Workload w = findWorkload(code, o.workload);
    Who who;
    if (o.codec == "encode") who = Who::OurEncoder;
    else if (o.codec == "bm") who = Who::OurBM;
    else if (o.codec == "ee") who = Who::OurEE;
    else if (o.codec == "libfec" || o.codec == "libfec-encode") who = Who::Libfec;
    else usage();
    if (who == Who::OurEncoder || o.codec == "libfec-encode") w = findWorkload(code, "encode");
    if (w.encode && (who == Who::OurBM || who == Who::OurEE)) usage();
    const auto samples = makeSamples(ours, w, o.words, 7);
    Bench b(ours, fec, w, samples);
    b.pass(who);
    if (!b.verify()) {
        std::fprintf(stderr, "%s did not restore every codeword\n", label(who));
        return 1;
    }
    // Preparing the words ran our encoder once per word.
    const int32_t calls = who == Who::OurEncoder ? 2 * o.words : o.words;
    std::printf("calls=%d\n", calls);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    return o.once ? runOnce(o) : runTable(o);
}
