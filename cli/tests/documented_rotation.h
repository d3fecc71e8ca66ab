// The rotation of cli/FORMAT.md "The code", as its text states it, apart from the tool's
// format.cpp: r is the first of s/2, s/2 + 1, ..., s - 1, 0, 1, ..., s/2 - 1 for which s + r
// has no factor 2, 3, 5, 7, 11 or 13; failing that the first for which s + r is odd;
// failing that 0. Slice i is rotated by (i * r) mod s.
#pragma once

#include <cstdint>

namespace doc {

inline bool noSmallFactor(uint64_t v) {
    for (uint64_t p : {2u, 3u, 5u, 7u, 11u, 13u})
        if (v % p == 0) return false;
    return true;
}

// The t-th candidate of the documented order.
inline uint32_t candidate(uint32_t s, uint32_t t) {
    const uint32_t half = s / 2;
    return t < s - half ? half + t : t - (s - half);
}

inline uint32_t rotation(uint32_t s) {
    for (uint32_t t = 0; t < s; ++t)
        if (noSmallFactor(uint64_t{s} + candidate(s, t))) return candidate(s, t);
    for (uint32_t t = 0; t < s; ++t)
        if ((uint64_t{s} + candidate(s, t)) % 2 == 1) return candidate(s, t);
    return 0;
}

inline uint32_t rotationOfSlice(uint32_t s, int i) {
    return static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(i)} * rotation(s) % s);
}

}  // namespace doc
