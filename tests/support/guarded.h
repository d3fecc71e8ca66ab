// Buffers with guard bytes on both sides, to prove that a call wrote nothing outside the
// bytes it was given (or, on failure, nothing at all).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace reftest {

class Guarded {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kFill = 0xA5;

    explicit Guarded(size_t size, uint8_t fill = kFill)
        : size_(size), bytes_(storageFor(size), kFill) {
        std::memset(data(), fill, size);
    }
    // 8-byte aligned start so that blocks can be laid out in it.
    uint8_t* data() { return base() + kGuard; }
    const uint8_t* data() const { return const_cast<Guarded*>(this)->data(); }
    size_t size() const { return size_; }
    // True when no guard byte changed.
    bool guardsIntact() const {
        const uint8_t* b = const_cast<Guarded*>(this)->base();
        for (size_t i = 0; i < kGuard; ++i)
            if (b[i] != kFill || b[kGuard + size_ + i] != kFill) return false;
        return true;
    }
    std::vector<uint8_t> snapshot() const {
        return std::vector<uint8_t>(data(), data() + size_);
    }
    bool equals(const std::vector<uint8_t>& v) const {
        return v.size() == size_ && std::memcmp(v.data(), data(), size_) == 0;
    }

private:
    // The guards, the block and the alignment slack. A size so large that the sum would
    // wrap (a negative size converted by a caller) is a broken test, not a small buffer.
    static size_t storageFor(size_t size) {
        constexpr size_t extra = 2 * kGuard + 8;
        if (size > SIZE_MAX / 2 - extra) std::abort();
        return size + extra;
    }
    uint8_t* base() {
        auto p = reinterpret_cast<uintptr_t>(bytes_.data());
        return bytes_.data() + ((8 - (p % 8)) % 8);
    }
    size_t size_;
    std::vector<uint8_t> bytes_;
};

}  // namespace reftest
