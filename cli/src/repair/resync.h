// Finding slices that moved: bytes inserted into or deleted from a file shift everything
// after them, so a slice that does not match at its expected offset is looked for at every
// offset of a window of bytes around it, by its rolling fingerprint, each candidate
// confirmed by its hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/slice_hash.h"

namespace ruxrs {

struct WantedSlice {
    SliceId id;
    uint32_t length = 0;  // bytes of the slice; only slices of the window length are looked for
};

// Looks for the wanted slices, all of window bytes long, in buf[0 .. size). Returns one
// entry per wanted slice: the offset in buf where it was found (its hash confirmed), or -1.
// When a slice occurs more than once, the offset closest to hint[i] (its expected offset
// in buf; may lie outside buf) is taken. Runs in time proportional to size, plus one hash
// per fingerprint match; after a confirmed match the scan moves on past it.
std::vector<int64_t> findSlices(const uint8_t* buf, size_t size, uint32_t window,
                                const std::vector<WantedSlice>& wanted,
                                const std::vector<int64_t>& hint);

}  // namespace ruxrs
