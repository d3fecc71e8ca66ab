// Work polynomials of the irreducibility and primitivity tests, the only memory the
// library ever requests. Each lives in a block of its own from the core library's
// ruxMalloc, initialised over BinaryField, and goes back through releaseBlock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "poly/poly_object.h"

namespace rux {

// Gives block back to the core library; a null block (a refused request) is passed over,
// so ruxFree never sees null.
void releaseBlock(void* block) noexcept;

// The work polynomials of one call, requested together in the order of maxDegrees and
// released together when the set goes out of scope, on every path out of the call.
// A maximal degree whose block size does not fit a signed 32-bit length is a request
// that cannot be served: it is not passed to ruxMalloc and counts as refused.
template <std::size_t N>
class WorkPolys {
public:
    explicit WorkPolys(const int64_t (&maxDegrees)[N]) noexcept;
    ~WorkPolys() noexcept {
        for (RuxsPolyGF_8u* p : polys_) releaseBlock(p);
    }
    WorkPolys(const WorkPolys&) = delete;
    WorkPolys& operator=(const WorkPolys&) = delete;

    // True when every request was served.
    bool complete() const noexcept {
        for (const RuxsPolyGF_8u* p : polys_)
            if (p == nullptr) return false;
        return true;
    }
    RuxsPolyGF_8u* operator[](std::size_t i) const noexcept { return polys_[i]; }

private:
    RuxsPolyGF_8u* polys_[N];
};

// One work polynomial of maximal degree maxDegree (>= 0) over BinaryField, or null.
RuxsPolyGF_8u* acquireWorkPoly(int64_t maxDegree) noexcept;

template <std::size_t N>
WorkPolys<N>::WorkPolys(const int64_t (&maxDegrees)[N]) noexcept {
    for (std::size_t i = 0; i < N; ++i) polys_[i] = acquireWorkPoly(maxDegrees[i]);
}

}  // namespace rux
