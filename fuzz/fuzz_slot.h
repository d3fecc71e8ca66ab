// Storage that a fuzz target allocates once, at the largest size it needs, and hands out
// again for every input: each placement puts its bytes `skew` bytes before the end of the
// allocation, guard bytes around them that must stay untouched. Under AddressSanitizer only
// the placed bytes are addressable, so an access past either end is reported as it would
// be with an allocation of their exact size; the few guard bytes that share an 8-byte
// granule with the first placed byte stay addressable and are checked instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_bytes.h"
#include "fuzz_input.h"

#if defined(FUZZ_HAVE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace fuzzsupport {

class Slot {
public:
    static constexpr size_t kMaxSkew = 15;
    static constexpr uint8_t kGuard = 0xB4;

    explicit Slot(size_t capacity)
        : size_(kGuardBytes + capacity + kMaxSkew + kGuardBytes), raw_(new uint8_t[size_]) {
        std::memset(raw_.get(), kGuard, size_);
        poison(raw_.get(), size_);
    }
    ~Slot() { unpoison(raw_.get(), size_); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    // size bytes of fill, skew (<= kMaxSkew) bytes before the end; the previous placement's
    // bytes become guard bytes again.
    uint8_t* place(size_t size, size_t skew, uint8_t fill) {
        FUZZ_CHECK(skew <= kMaxSkew && kGuardBytes + size + skew + kGuardBytes <= size_);
        if (data_ != nullptr) {
            std::memset(data_, kGuard, used_);
            poison(data_, used_);
        }
        data_ = raw_.get() + size_ - kGuardBytes - skew - size;
        used_ = size;
        unpoison(data_, used_);
        std::memset(data_, fill, used_);
        return data_;
    }
    uint8_t* data() const { return data_; }

    // The guard bytes around the placement that the process may read.
    bool intact() const {
#if defined(FUZZ_HAVE_ASAN)
        const size_t front = reinterpret_cast<uintptr_t>(data_) % 8;
        const uint8_t* after = data_;
        const size_t back = 0;
#else
        const size_t front = kGuardBytes;
        const uint8_t* after = data_ + used_;
        const auto back = static_cast<size_t>(raw_.get() + size_ - after);
#endif
        for (size_t i = 1; i <= front; ++i)
            if (data_[-static_cast<ptrdiff_t>(i)] != kGuard) return false;
        for (size_t i = 0; i < back; ++i)
            if (after[i] != kGuard) return false;
        return true;
    }

private:
    static constexpr size_t kGuardBytes = 32;

    static void poison(const uint8_t* p, size_t n) {
#if defined(FUZZ_HAVE_ASAN)
        ASAN_POISON_MEMORY_REGION(p, n);
#else
        (void)p;
        (void)n;
#endif
    }
    static void unpoison(const uint8_t* p, size_t n) {
#if defined(FUZZ_HAVE_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
        (void)p;
        (void)n;
#endif
    }

    size_t size_;
    std::unique_ptr<uint8_t[]> raw_;
    uint8_t* data_ = nullptr;
    size_t used_ = 0;
};

}  // namespace fuzzsupport
