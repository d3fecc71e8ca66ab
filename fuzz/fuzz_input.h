// Reads a fuzz target's parameters from the front of its input, the way every target here
// does: each value is taken from the next bytes, and an exhausted input yields zeros, so
// that every byte string is a valid input and a short one still runs a small case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzzsupport {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t remaining() const { return size_ - pos_; }

    uint8_t byte() { return empty() ? uint8_t{0} : data_[pos_++]; }
    bool flag() { return (byte() & 1u) != 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // A value in lo ... hi (inclusive, hi - lo < 65536) from one or two bytes.
    int32_t range(int32_t lo, int32_t hi) {
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1u;
        uint32_t v = byte();
        if (span > 256u) v |= uint32_t{byte()} << 8;
        return lo + static_cast<int32_t>(v % span);
    }
    // An integer argument that is mostly in lo ... hi, sometimes just outside it, and now
    // and then one of the extremes of its type.
    int32_t boundary(int32_t lo, int32_t hi) {
        switch (byte() % 8) {
            case 0: return lo - 1;
            case 1: return hi + 1;
            case 2: return (byte() & 1u) ? INT32_MIN : INT32_MAX;
            case 3: return i32();
            default: return range(lo, hi);
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzzsupport

// A broken expectation ends the run the way a sanitizer finding does, with the place and
// the condition, so that libFuzzer keeps the input and the replay programs fail.
#define FUZZ_CHECK(cond)                                                               \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                              \
        }                                                                              \
    } while (0)
