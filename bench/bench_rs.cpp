// Reed-Solomon encoding and both decoders, beside libfec, for each benchmarked code and
// workload. Registered as <Codec>/<code>/<workload>, e.g. DecodeBM/RS(255,223)/16errors;
// items are codewords, bytes are message bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "libfec_peer.h"

namespace {

using namespace ruxbench;

constexpr int32_t kPool = 256;  // prepared words per benchmark, used round-robin

// One codec pair and sample pool per code, built on first use.
const Codec& codecFor(const CodeSpec& code) {
    // The key is the name alone, so two specs with one name would share a codec. The codec sits on
    // the heap and is never removed, so returned references stay valid while the map grows. The
    // map has no lock; calls must not overlap.
    static std::map<std::string, std::unique_ptr<Codec>> cache;
    auto& slot = cache[code.name];
    if (!slot) slot = std::make_unique<Codec>(code);
    return *slot;
}

const LibfecCodec& libfecFor(const CodeSpec& code) {
    static std::map<std::string, std::unique_ptr<LibfecCodec>> cache;
    auto& slot = cache[code.name];
    // Built from the cached codec of the same code, so both libraries work with the same
    // parameters.
    if (!slot) slot = std::make_unique<LibfecCodec>(codecFor(code));
    return *slot;
}

// Makes a workload name fit for a benchmark name by dropping spaces and turning '+' into '_': "8
// errors + 16 erasures" becomes "8errors_16erasures".
std::string slug(const std::string& name) {
    std::string s;
    for (char c : name) {
        if (c == ' ') continue;
        s += c == '+' ? '_' : c;
    }
    return s;
}

void finish(benchmark::State& state, const CodeSpec& code) {
    state.SetItemsProcessed(state.iterations());
    // A symbol takes one byte whatever the field, so RS(15,11) counts 11 bytes per codeword.
    state.SetBytesProcessed(state.iterations() * code.k);
}

void runEncode(benchmark::State& state, const CodeSpec& code) {
    const Codec& codec = codecFor(code);
    // Seed 1 here and in runLibfecEncode gives both encoders the same messages.
    const auto samples = makeSamples(codec, {"encode", true, 0, 0}, kPool, 1);
    std::vector<uint8_t> cw(static_cast<size_t>(code.n));
    std::vector<uint8_t> buf(static_cast<size_t>(codec.encodeBufferSize()));
    size_t i = 0;
    for (auto _ : state) {
        if (ruxsRSEncode_8u(samples[i].message.data(), cw.data(), codec.encoder(), buf.data()) !=
            ruxStatusOk) {
            state.SkipWithError("ruxsRSEncode_8u failed");
            return;
        }
        benchmark::ClobberMemory();
        // Moving through the pool keeps the measurement from resting on a single message.
        i = (i + 1) % samples.size();
    }
    finish(state, code);
}

void runLibfecEncode(benchmark::State& state, const CodeSpec& code) {
    const LibfecCodec& fec = libfecFor(code);
    const auto samples = makeSamples(codecFor(code), {"encode", true, 0, 0}, kPool, 1);
    std::vector<uint8_t> cw(static_cast<size_t>(code.n));
    size_t i = 0;
    for (auto _ : state) {
        // The encoder gets one pointer for the whole codeword, so the message must first be put
        // into its leading k bytes. This copy is part of the timed work.
        std::memcpy(cw.data(), samples[i].message.data(), samples[i].message.size());
        fec.encode(cw.data());
        benchmark::ClobberMemory();
        i = (i + 1) % samples.size();
    }
    finish(state, code);
}

using Decoder = RuxStatus(RUXDI_CALL*)(const int32_t*, int32_t, uint8_t*,
                                       const RuxsRSDecodeContext_8u*, uint8_t*);

// Every word is decoded from a fresh copy by `call`(sample, word) -> success. A decode
// that fails or does not restore the codeword (checked once per word before timing)
// stops the benchmark with an error.
template <typename Call>
void runDecodeWith(benchmark::State& state, const CodeSpec& code, const Workload& w, Call call) {
    // The same seed for each decoder means that all of them get identical received words for a
    // code and workload.
    const auto samples = makeSamples(codecFor(code), w, kPool, 2);
    std::vector<uint8_t> word(static_cast<size_t>(code.n));
    for (const Sample& s : samples) {
        word = s.received;
        // Success alone is not enough: a decoder can report it after correcting to a different
        // codeword, so the result is compared as well.
        if (!call(s, word.data()) || word != s.codeword) {
            state.SkipWithError("decode did not restore the codeword");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        const Sample& s = samples[i];
        // The decoder corrects the word in place. Without a new copy, the next round through the
        // pool would decode words that are already corrected. The copy costs each decoder the
        // same.
        std::memcpy(word.data(), s.received.data(), word.size());
        if (!call(s, word.data())) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::ClobberMemory();
        i = (i + 1) % samples.size();
    }
    finish(state, code);
}

void runDecode(benchmark::State& state, const CodeSpec& code, const Workload& w, Decoder dec,
               int32_t bufferSize) {
    const Codec& codec = codecFor(code);
    // The caller passes the size that belongs to dec, since the two decoders ask for different
    // work buffers. It is allocated once, outside the timed loop.
    std::vector<uint8_t> buf(static_cast<size_t>(bufferSize));
    runDecodeWith(state, code, w, [&](const Sample& s, uint8_t* word) {
        return dec(s.erasures.data(), static_cast<int32_t>(s.erasures.size()), word,
                   codec.decoder(), buf.data()) == ruxStatusOk;
    });
}

void runLibfecDecode(benchmark::State& state, const CodeSpec& code, const Workload& w) {
    const LibfecCodec& fec = libfecFor(code);
    std::vector<int> scratch(static_cast<size_t>(code.n - code.k));
    runDecodeWith(state, code, w, [&](const Sample& s, uint8_t* word) {
        // A negative return counts as failure; zero or more counts as success, so a clean word
        // passes too.
        return fec.decode(word, s.erasures.data(), static_cast<int32_t>(s.erasures.size()),
                          scratch.data()) >= 0;
    });
}

// The initialiser of this constant registers the benchmarks before main runs. It can call
// standardCodes() at that point because that list is a function-local static, built on first use
// whatever the order of initialisation between files.
const bool registered = [] {
    for (const CodeSpec& code : standardCodes()) {
        for (const Workload& w : standardWorkloads(code)) {
            std::string tail = std::string("/").append(code.name);
            // Encoding has a single workload, so its name ends with the code, as in
            // Encode/RS(255,223).
            if (!w.encode) tail.append("/").append(slug(w.name));
            auto name = [&tail](const char* codec) { return std::string(codec).append(tail); };
            if (w.encode) {
                benchmark::RegisterBenchmark(name("Encode").c_str(), runEncode, code);
                benchmark::RegisterBenchmark(name("LibfecEncode").c_str(), runLibfecEncode,
                                             code);
                continue;
            }
            // code and w are captured by value: w refers to an element of a temporary vector that
            // is gone when the benchmark runs.
            benchmark::RegisterBenchmark(name("DecodeBM").c_str(),
                                         [code, w](benchmark::State& s) {
                                             runDecode(s, code, w, ruxsRSDecodeBM_8u,
                                                       codecFor(code).bmBufferSize());
                                         });
            benchmark::RegisterBenchmark(name("DecodeEE").c_str(),
                                         [code, w](benchmark::State& s) {
                                             // codecFor runs only when the benchmark does, so
                                             // codes that a filter leaves out are never set up.
                                             runDecode(s, code, w, ruxsRSDecodeEE_8u,
                                                       codecFor(code).eeBufferSize());
                                         });
            benchmark::RegisterBenchmark(name("LibfecDecode").c_str(),
                                         [code, w](benchmark::State& s) {
                                             runLibfecDecode(s, code, w);
                                         });
        }
    }
    return true;
}();

}  // namespace
