// A library of this project that a benchmark loads itself (LoadLibrary, dlopen), under a
// file name of its own, to time several builds in one process: its functions looked up by
// name, and GF(2^8) (x^8 + x^4 + x^3 + x^2 + 1) with an RS(n, k) encoder built through
// them in storage of its own. Public header only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ruxdi.h"

namespace loaded {

[[noreturn]] inline void die(const char* what, const char* path) {
    std::fprintf(stderr, "%s: %s\n", path, what);
    std::exit(2);
}

inline void ok(RuxStatus s, const char* what, const char* path) {
    if (s != ruxStatusOk) die(what, path);
}

// Pointer-aligned storage of at least size bytes.
inline uint8_t* bytes(std::vector<uint64_t>& v, int32_t size) {
    v.assign(static_cast<size_t>(size) / 8 + 1, 0);
    return reinterpret_cast<uint8_t*>(v.data());
}

// fn set to what lookup(name) finds (a void*), or the program stops.
template <typename Lookup, typename F>
void bind(const Lookup& lookup, const char* name, F& fn, const char* path) {
    fn = reinterpret_cast<F>(lookup(name));
    if (fn == nullptr) die(name, path);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Encoder {
    const char* path = nullptr;
    decltype(&ruxsGFGetSize_8u) gfGetSize = nullptr;
    decltype(&ruxsGFInit_8u) gfInit = nullptr;
    decltype(&ruxsRSEncodeGetSize_8u) encGetSize = nullptr;
    decltype(&ruxsRSEncodeInit_8u) encInit = nullptr;
    std::vector<uint64_t> fieldStore, encStore;

    template <typename Lookup>
    void bindEncoder(const Lookup& lookup) {
        bind(lookup, "ruxsGFGetSize_8u", gfGetSize, path);
        bind(lookup, "ruxsGFInit_8u", gfInit, path);
        bind(lookup, "ruxsRSEncodeGetSize_8u", encGetSize, path);
        bind(lookup, "ruxsRSEncodeInit_8u", encInit, path);
    }

    // The field, then the RS(n, k) encoder whose generator's first root is alpha^firstRoot.
    void initEncoder(int32_t n, int32_t k, uint8_t firstRoot) {
        static const uint8_t poly[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
        int32_t size = 0;
        ok(gfGetSize(8, &size), "ruxsGFGetSize_8u", path);
        ok(gfInit(8, poly, reinterpret_cast<RuxsGFContext_8u*>(bytes(fieldStore, size))), "ruxsGFInit_8u", path);
        ok(encGetSize(n, k, &size), "ruxsRSEncodeGetSize_8u", path);
        ok(encInit(n, k, field(), firstRoot, reinterpret_cast<RuxsRSEncodeContext_8u*>(bytes(encStore, size))),
           "ruxsRSEncodeInit_8u", path);
    }

    const RuxsGFContext_8u* field() const { return reinterpret_cast<const RuxsGFContext_8u*>(fieldStore.data()); }
    const RuxsRSEncodeContext_8u* encoder() const {
        return reinterpret_cast<const RuxsRSEncodeContext_8u*>(encStore.data());
    }
};

}  // namespace loaded
