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
const Codec& codecFor(const CodeSpec& spec) {
    static std::map<std::string, std::unique_ptr<Codec>> cache;
    auto& slot = cache[spec.name];
    if (!slot) slot = std::make_unique<Codec>(spec);
    return *slot;
}

const LibfecCodec& libfecFor(const CodeSpec& spec) {
    static std::map<std::string, std::unique_ptr<LibfecCodec>> cache;
    auto& slot = cache[spec.name];
    if (!slot) slot = std::make_unique<LibfecCodec>(codecFor(spec));
    return *slot;
}

std::string slug(const std::string& name) {
    std::string s;
    for (char c : name) {
        if (c == ' ') continue;
        s += c == '+' ? '_' : c;
    }
    return s;
}

void finish(benchmark::State& state, const CodeSpec& spec) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * spec.k);
}

void runEncode(benchmark::State& state, const CodeSpec& spec) {
    const Codec& codec = codecFor(spec);
    const auto samples = makeSamples(codec, {"encode", true, 0, 0}, kPool, 1);
    std::vector<uint8_t> cw(static_cast<size_t>(spec.n));
    std::vector<uint8_t> buf(static_cast<size_t>(codec.encodeBufferSize()));
    size_t i = 0;
    for (auto _ : state) {
        if (ruxsRSEncode_8u(samples[i].message.data(), cw.data(), codec.encoder(), buf.data()) !=
            ruxStatusOk) {
            state.SkipWithError("ruxsRSEncode_8u failed");
            return;
        }
        benchmark::ClobberMemory();
        i = (i + 1) % samples.size();
    }
    finish(state, spec);
}

void runLibfecEncode(benchmark::State& state, const CodeSpec& spec) {
    const LibfecCodec& fec = libfecFor(spec);
    const auto samples = makeSamples(codecFor(spec), {"encode", true, 0, 0}, kPool, 1);
    std::vector<uint8_t> cw(static_cast<size_t>(spec.n));
    size_t i = 0;
    for (auto _ : state) {
        std::memcpy(cw.data(), samples[i].message.data(), samples[i].message.size());
        fec.encode(cw.data());
        benchmark::ClobberMemory();
        i = (i + 1) % samples.size();
    }
    finish(state, spec);
}

using Decoder = RuxStatus(RUXDI_CALL*)(const int32_t*, int32_t, uint8_t*,
                                       const RuxsRSDecodeContext_8u*, uint8_t*);

// Every word is decoded from a fresh copy by `call`(sample, word) -> success. A decode
// that fails or does not restore the codeword (checked once per word before timing)
// stops the benchmark with an error.
template <typename Call>
void runDecodeWith(benchmark::State& state, const CodeSpec& spec, const Workload& w, Call call) {
    const auto samples = makeSamples(codecFor(spec), w, kPool, 2);
    std::vector<uint8_t> word(static_cast<size_t>(spec.n));
    for (const Sample& s : samples) {
        word = s.received;
        if (!call(s, word.data()) || word != s.codeword) {
            state.SkipWithError("decode did not restore the codeword");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        const Sample& s = samples[i];
        std::memcpy(word.data(), s.received.data(), word.size());
        if (!call(s, word.data())) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::ClobberMemory();
        i = (i + 1) % samples.size();
    }
    finish(state, spec);
}

void runDecode(benchmark::State& state, const CodeSpec& spec, const Workload& w, Decoder dec,
               int32_t bufferSize) {
    const Codec& codec = codecFor(spec);
    std::vector<uint8_t> buf(static_cast<size_t>(bufferSize));
    runDecodeWith(state, spec, w, [&](const Sample& s, uint8_t* word) {
        return dec(s.erasures.data(), static_cast<int32_t>(s.erasures.size()), word,
                   codec.decoder(), buf.data()) == ruxStatusOk;
    });
}

void runLibfecDecode(benchmark::State& state, const CodeSpec& spec, const Workload& w) {
    const LibfecCodec& fec = libfecFor(spec);
    std::vector<int> scratch(static_cast<size_t>(spec.n - spec.k));
    runDecodeWith(state, spec, w, [&](const Sample& s, uint8_t* word) {
        return fec.decode(word, s.erasures.data(), static_cast<int32_t>(s.erasures.size()),
                          scratch.data()) >= 0;
    });
}

const bool registered = [] {
    for (const CodeSpec& spec : standardCodes()) {
        for (const Workload& w : standardWorkloads(spec)) {
            std::string tail = std::string("/").append(spec.name);
            if (!w.encode) tail.append("/").append(slug(w.name));
            auto name = [&tail](const char* codec) { return std::string(codec).append(tail); };
            if (w.encode) {
                benchmark::RegisterBenchmark(name("Encode").c_str(), runEncode, spec);
                benchmark::RegisterBenchmark(name("LibfecEncode").c_str(), runLibfecEncode,
                                             spec);
                continue;
            }
            benchmark::RegisterBenchmark(name("DecodeBM").c_str(),
                                         [spec, w](benchmark::State& s) {
                                             runDecode(s, spec, w, ruxsRSDecodeBM_8u,
                                                       codecFor(spec).bmBufferSize());
                                         });
            benchmark::RegisterBenchmark(name("DecodeEE").c_str(),
                                         [spec, w](benchmark::State& s) {
                                             runDecode(s, spec, w, ruxsRSDecodeEE_8u,
                                                       codecFor(spec).eeBufferSize());
                                         });
            benchmark::RegisterBenchmark(name("LibfecDecode").c_str(),
                                         [spec, w](benchmark::State& s) {
                                             runLibfecDecode(s, spec, w);
                                         });
        }
    }
    return true;
}();

}  // namespace
