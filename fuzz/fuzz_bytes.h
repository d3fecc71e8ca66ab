// Byte arrays for the fuzz targets whose end is the end of their heap allocation, so that
// AddressSanitizer reports any access past them, with guard bytes in front (and, in builds
// without AddressSanitizer, behind as well) that must stay untouched.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_HAVE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_HAVE_ASAN 1
#endif

namespace fuzzsupport {

class Bytes {
public:
    static constexpr size_t kFront = 32;
#if defined(FUZZ_HAVE_ASAN)
    static constexpr size_t kBack = 0;
#else
    static constexpr size_t kBack = 32;
#endif
    static constexpr uint8_t kGuard = 0xD7;

    explicit Bytes(size_t size, uint8_t fill = 0)
        : size_(size), raw_(new uint8_t[kFront + size + kBack]) {
        std::memset(raw_.get(), kGuard, kFront + size + kBack);
        std::memset(data(), fill, size);
    }
    uint8_t* data() { return raw_.get() + kFront; }
    size_t size() const { return size_; }
    bool guardsIntact() const {
        for (size_t i = 0; i < kFront; ++i)
            if (raw_[i] != kGuard) return false;
        for (size_t i = 0; i < kBack; ++i)
            if (raw_[kFront + size_ + i] != kGuard) return false;
        return true;
    }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> raw_;
};

}  // namespace fuzzsupport
