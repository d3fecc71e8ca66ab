// Shard encoding speed of the shared library as different builds make it: the libraries
// named on the command line (for instance a Release build's and the one a FetchContent
// consumer with no build type gets) are loaded into one process and timed in turns on the
// same RS(255,223) stripe of 16 KiB shards. Every library's parity is checked against the
// first one's. Prints MB/s of data shards encoded (median of the rounds) and each library's
// ratio to the first.
//
//   ruxdi_build_rates LIB [LIB ...]     e.g. build/release/ruxdix64-1.0.so other/ruxdix64-1.0.so
//
// Built and run by `tools/bench.sh builds`; uses the public header only (Linux, dlopen).
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "loaded_codec.h"

namespace {

constexpr int32_t kN = 255, kK = 223, kLen = 16 * 1024, kRounds = 15;
constexpr double kRoundSeconds = 0.2;

struct Library : loaded::Encoder {
    decltype(&ruxsRSEncodeShardsGetBufferSize_8u) shardsBufSize = nullptr;
    decltype(&ruxsRSEncodeShards_8u) encodeShards = nullptr;
    std::vector<uint8_t> buffer;
    std::vector<double> rates;
};

// Each library in its own namespace of symbols (RTLD_LOCAL), so that its calls stay in it.
void load(Library& l) {
    void* m = dlopen(l.path, RTLD_NOW | RTLD_LOCAL);
    if (m == nullptr) loaded::die(dlerror(), l.path);
    const auto lookup = [m](const char* name) { return dlsym(m, name); };
    l.bindEncoder(lookup);
    loaded::bind(lookup, "ruxsRSEncodeShardsGetBufferSize_8u", l.shardsBufSize, l.path);
    loaded::bind(lookup, "ruxsRSEncodeShards_8u", l.encodeShards, l.path);
    l.initEncoder(kN, kK, 1);
    int32_t size = 0;
    loaded::ok(l.shardsBufSize(l.encoder(), &size), "ruxsRSEncodeShardsGetBufferSize_8u", l.path);
    l.buffer.resize(static_cast<size_t>(size));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ruxdi_build_rates LIB [LIB ...]\n");
        return 2;
    }
    std::vector<Library> libs(static_cast<size_t>(argc - 1));
    for (size_t i = 0; i < libs.size(); ++i) {
        libs[i].path = argv[i + 1];
        load(libs[i]);
    }
    const size_t len = kLen;
    std::vector<uint8_t> data(size_t{kK} * len), parity(size_t{kN - kK} * len), first;
    uint32_t seed = 12345;
    for (auto& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    std::vector<const uint8_t*> in;
    std::vector<uint8_t*> out;
    for (size_t i = 0; i < size_t{kK}; ++i) in.push_back(&data[i * len]);
    for (size_t i = 0; i < size_t{kN - kK}; ++i) out.push_back(&parity[i * len]);

    for (Library& l : libs) {
        if (l.encodeShards(in.data(), out.data(), kLen, l.encoder(), l.buffer.data()) != ruxStatusOk)
            loaded::die("ruxsRSEncodeShards_8u failed", l.path);
        if (first.empty()) first = parity;
        if (parity != first) loaded::die("parity differs from the first library's", l.path);
    }
    using Clock = std::chrono::steady_clock;
    for (int r = 0; r < kRounds; ++r) {
        for (size_t j = 0; j < libs.size(); ++j) {
            Library& l = libs[(j + static_cast<size_t>(r)) % libs.size()];
            long calls = 0;
            const auto start = Clock::now();
            double elapsed = 0;
            do {
                l.encodeShards(in.data(), out.data(), kLen, l.encoder(), l.buffer.data());
                ++calls;
                elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            } while (elapsed < kRoundSeconds);
            l.rates.push_back(static_cast<double>(calls) * static_cast<double>(data.size()) / elapsed / 1e6);
        }
    }
    std::printf("RS(%d,%d) shard encoding, %d KiB shards, MB/s of data (median of %d rounds)\n", kN, kK,
                kLen / 1024, kRounds);
    const double base = loaded::median(libs[0].rates);
    for (const Library& l : libs) {
        const double rate = loaded::median(l.rates);
        std::printf("%10.1f MB/s  %5.1f %%  %s\n", rate, 100.0 * rate / base, l.path);
    }
    return 0;
}
