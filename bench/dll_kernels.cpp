// Which kernels a Windows DLL of this library runs, seen from outside: the DLLs named on
// the command line (for instance the default build's and a RUXDI_SIMD=portable build's,
// under different file names) are loaded into one process and timed in turns on the same
// RS(255,223) words -- encoding, clean words and 16 errors -- so a DLL that takes the SIMD
// kernels shows their speed-up over the portable one within the same run. Every decode is
// checked to restore its codeword.
//
//   ruxdi_dll_kernels.exe DLL [DLL ...]     e.g. under Wine: wine ruxdi_dll_kernels.exe a.dll b.dll
//
// Built by `tools/bench.sh kernels` with the mingw-w64 compiler; uses the public header only.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "loaded_codec.h"

namespace {

constexpr int32_t kN = 255, kK = 223, kWords = 256, kReps = 9;

struct Dll : loaded::Encoder {
    decltype(&ruxsRSEncodeGetBufferSize_8u) encBufSize = nullptr;
    decltype(&ruxsRSEncode_8u) encode = nullptr;
    decltype(&ruxsRSDecodeGetSize_8u) decGetSize = nullptr;
    decltype(&ruxsRSDecodeInit_8u) decInit = nullptr;
    decltype(&ruxsRSDecodeBMGetBufferSize_8u) bmBufSize = nullptr;
    decltype(&ruxsRSDecodeBM_8u) decodeBM = nullptr;
    std::vector<uint64_t> dec;
    std::vector<uint8_t> encBuf, bmBuf;
};

void load(Dll& d) {
    const HMODULE m = LoadLibraryA(d.path);
    if (m == nullptr) loaded::die("LoadLibrary failed", d.path);
    const auto lookup = [m](const char* name) { return reinterpret_cast<void*>(GetProcAddress(m, name)); };
    d.bindEncoder(lookup);
    loaded::bind(lookup, "ruxsRSEncodeGetBufferSize_8u", d.encBufSize, d.path);
    loaded::bind(lookup, "ruxsRSEncode_8u", d.encode, d.path);
    loaded::bind(lookup, "ruxsRSDecodeGetSize_8u", d.decGetSize, d.path);
    loaded::bind(lookup, "ruxsRSDecodeInit_8u", d.decInit, d.path);
    loaded::bind(lookup, "ruxsRSDecodeBMGetBufferSize_8u", d.bmBufSize, d.path);
    loaded::bind(lookup, "ruxsRSDecodeBM_8u", d.decodeBM, d.path);
    d.initEncoder(kN, kK, 2);
    int32_t size = 0;
    auto ok = [&d](RuxStatus s, const char* what) { loaded::ok(s, what, d.path); };
    ok(d.encBufSize(d.encoder(), &size), "ruxsRSEncodeGetBufferSize_8u");
    d.encBuf.resize(static_cast<size_t>(size));
    ok(d.decGetSize(kN, kK, &size), "ruxsRSDecodeGetSize_8u");
    auto* dec = reinterpret_cast<RuxsRSDecodeContext_8u*>(loaded::bytes(d.dec, size));
    ok(d.decInit(kN, kK, d.field(), 2, dec), "ruxsRSDecodeInit_8u");
    ok(d.bmBufSize(dec, &size), "ruxsRSDecodeBMGetBufferSize_8u");
    d.bmBuf.resize(static_cast<size_t>(size));
}

const RuxsRSDecodeContext_8u* decoder(Dll& d) {
    return reinterpret_cast<const RuxsRSDecodeContext_8u*>(d.dec.data());
}

double seconds() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

uint32_t next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ruxdi_dll_kernels DLL [DLL ...]\n");
        return 2;
    }
    std::vector<Dll> dlls(static_cast<size_t>(argc - 1));
    for (size_t i = 0; i < dlls.size(); ++i) {
        dlls[i].path = argv[i + 1];
        load(dlls[i]);
    }
    // The words, encoded by the first DLL: messages, codewords, and copies with 16 errors.
    uint32_t seed = 12345;
    const size_t n = kN;
    std::vector<uint8_t> msg(kWords * size_t{kK}), cw(kWords * n), bad(kWords * n), work(n);
    for (auto& b : msg) b = static_cast<uint8_t>(next(seed));
    for (size_t w = 0; w < kWords; ++w) {
        if (dlls[0].encode(&msg[w * kK], &cw[w * n], dlls[0].encoder(), dlls[0].encBuf.data()) !=
            ruxStatusOk)
            loaded::die("encode failed", dlls[0].path);
        std::memcpy(&bad[w * n], &cw[w * n], n);
        for (int e = 0; e < 16;) {
            const size_t at = w * n + next(seed) % n;
            if (bad[at] != cw[at]) continue;
            bad[at] = static_cast<uint8_t>(bad[at] ^ (1 + next(seed) % 255));
            ++e;
        }
    }
    const char* names[3] = {"encode", "clean", "16 errors"};
    // rate[workload][dll] over the repetitions; the DLLs take turns in rotating order.
    std::vector<double> rate[3][8];
    if (dlls.size() > 8) loaded::die("at most 8 DLLs", argv[0]);
    for (int r = 0; r < kReps; ++r) {
        for (size_t j = 0; j < dlls.size(); ++j) {
            Dll& d = dlls[(j + static_cast<size_t>(r)) % dlls.size()];
            const size_t di = static_cast<size_t>(&d - dlls.data());
            for (int wl = 0; wl < 3; ++wl) {
                const int passes = wl == 0 ? 40 : 20;
                const double t0 = seconds();
                for (int p = 0; p < passes; ++p) {
                    for (size_t w = 0; w < kWords; ++w) {
                        RuxStatus s;
                        if (wl == 0) {
                            s = d.encode(&msg[w * kK], work.data(), d.encoder(), d.encBuf.data());
                        } else {
                            std::memcpy(work.data(), wl == 1 ? &cw[w * n] : &bad[w * n], n);
                            s = d.decodeBM(nullptr, 0, work.data(), decoder(d), d.bmBuf.data());
                        }
                        if (s != ruxStatusOk || std::memcmp(work.data(), &cw[w * n], n) != 0)
                            loaded::die("did not produce the codeword", d.path);
                    }
                }
                rate[wl][di].push_back(passes * double{kWords} / (seconds() - t0));
            }
        }
    }
    std::printf("RS(255,223) over GF(2^8), BM decoder; thousands of codewords per second, median "
                "of %d turns; median of the per-turn ratios to the last DLL\n",
                kReps);
    std::printf("%-12s", "workload");
    for (const Dll& d : dlls) std::printf(" %24s", d.path);
    std::printf("\n");
    for (int wl = 0; wl < 3; ++wl) {
        std::printf("%-12s", names[wl]);
        const std::vector<double>& last = rate[wl][dlls.size() - 1];
        for (size_t i = 0; i < dlls.size(); ++i) {
            std::vector<double> ratio;
            for (size_t r = 0; r < last.size(); ++r) ratio.push_back(rate[wl][i][r] / last[r]);
            std::printf(" %15.1f (%5.2fx)", loaded::median(rate[wl][i]) / 1e3, loaded::median(ratio));
        }
        std::printf("\n");
    }
    return 0;
}
