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

#include "ruxdi.h"

namespace {

constexpr int32_t kN = 255, kK = 223, kWords = 256, kReps = 9;

struct Dll {
    const char* path = nullptr;
    decltype(&ruxsGFGetSize_8u) gfGetSize = nullptr;
    decltype(&ruxsGFInit_8u) gfInit = nullptr;
    decltype(&ruxsRSEncodeGetSize_8u) encGetSize = nullptr;
    decltype(&ruxsRSEncodeInit_8u) encInit = nullptr;
    decltype(&ruxsRSEncodeGetBufferSize_8u) encBufSize = nullptr;
    decltype(&ruxsRSEncode_8u) encode = nullptr;
    decltype(&ruxsRSDecodeGetSize_8u) decGetSize = nullptr;
    decltype(&ruxsRSDecodeInit_8u) decInit = nullptr;
    decltype(&ruxsRSDecodeBMGetBufferSize_8u) bmBufSize = nullptr;
    decltype(&ruxsRSDecodeBM_8u) decodeBM = nullptr;
    std::vector<uint64_t> field, enc, dec;
    std::vector<uint8_t> encBuf, bmBuf;
};

[[noreturn]] void die(const char* what, const char* path) {
    std::fprintf(stderr, "%s: %s\n", path, what);
    std::exit(2);
}

template <typename F>
void bind(HMODULE m, const char* name, F& fn, const char* path) {
    fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    if (fn == nullptr) die(name, path);
}

uint8_t* bytes(std::vector<uint64_t>& v, int32_t size) {
    v.assign(static_cast<size_t>(size) / 8 + 1, 0);
    return reinterpret_cast<uint8_t*>(v.data());
}

void load(Dll& d) {
    const HMODULE m = LoadLibraryA(d.path);
    if (m == nullptr) die("LoadLibrary failed", d.path);
    bind(m, "ruxsGFGetSize_8u", d.gfGetSize, d.path);
    bind(m, "ruxsGFInit_8u", d.gfInit, d.path);
    bind(m, "ruxsRSEncodeGetSize_8u", d.encGetSize, d.path);
    bind(m, "ruxsRSEncodeInit_8u", d.encInit, d.path);
    bind(m, "ruxsRSEncodeGetBufferSize_8u", d.encBufSize, d.path);
    bind(m, "ruxsRSEncode_8u", d.encode, d.path);
    bind(m, "ruxsRSDecodeGetSize_8u", d.decGetSize, d.path);
    bind(m, "ruxsRSDecodeInit_8u", d.decInit, d.path);
    bind(m, "ruxsRSDecodeBMGetBufferSize_8u", d.bmBufSize, d.path);
    bind(m, "ruxsRSDecodeBM_8u", d.decodeBM, d.path);
    static const uint8_t poly[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};  // x^8 + x^4 + x^3 + x^2 + 1
    int32_t size = 0;
    auto ok = [&d](RuxStatus s, const char* what) {
        if (s != ruxStatusOk) die(what, d.path);
    };
    ok(d.gfGetSize(8, &size), "ruxsGFGetSize_8u");
    auto* field = reinterpret_cast<RuxsGFContext_8u*>(bytes(d.field, size));
    ok(d.gfInit(8, poly, field), "ruxsGFInit_8u");
    ok(d.encGetSize(kN, kK, &size), "ruxsRSEncodeGetSize_8u");
    auto* enc = reinterpret_cast<RuxsRSEncodeContext_8u*>(bytes(d.enc, size));
    ok(d.encInit(kN, kK, field, 2, enc), "ruxsRSEncodeInit_8u");
    ok(d.encBufSize(enc, &size), "ruxsRSEncodeGetBufferSize_8u");
    d.encBuf.resize(static_cast<size_t>(size));
    ok(d.decGetSize(kN, kK, &size), "ruxsRSDecodeGetSize_8u");
    auto* dec = reinterpret_cast<RuxsRSDecodeContext_8u*>(bytes(d.dec, size));
    ok(d.decInit(kN, kK, field, 2, dec), "ruxsRSDecodeInit_8u");
    ok(d.bmBufSize(dec, &size), "ruxsRSDecodeBMGetBufferSize_8u");
    d.bmBuf.resize(static_cast<size_t>(size));
}

const RuxsRSEncodeContext_8u* encoder(Dll& d) {
    return reinterpret_cast<const RuxsRSEncodeContext_8u*>(d.enc.data());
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
        if (dlls[0].encode(&msg[w * kK], &cw[w * n], encoder(dlls[0]), dlls[0].encBuf.data()) !=
            ruxStatusOk)
            die("encode failed", dlls[0].path);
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
    if (dlls.size() > 8) die("at most 8 DLLs", argv[0]);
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
                            s = d.encode(&msg[w * kK], work.data(), encoder(d), d.encBuf.data());
                        } else {
                            std::memcpy(work.data(), wl == 1 ? &cw[w * n] : &bad[w * n], n);
                            s = d.decodeBM(nullptr, 0, work.data(), decoder(d), d.bmBuf.data());
                        }
                        if (s != ruxStatusOk || std::memcmp(work.data(), &cw[w * n], n) != 0)
                            die("did not produce the codeword", d.path);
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
            std::printf(" %15.1f (%5.2fx)", median(rate[wl][i]) / 1e3, median(ratio));
        }
        std::printf("\n");
    }
    return 0;
}
