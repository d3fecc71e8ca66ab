// Memory the reliability tests hand to the library where a stray access must be caught at
// once, in every build and without a sanitizer:
//  - PageArena: page-aligned storage whose whole extent can be made read-only while a call
//    runs that must not write there; gaps between its allocations hold a fill byte.
//  - PageEndBytes: a byte array that ends exactly where an inaccessible page begins, with
//    guard bytes in front, so that any access past its end faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace reliability {

inline size_t pageSize() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<size_t>(info.dwPageSize);
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Whole pages from the system, read-write, read-only or inaccessible.
class Pages {
public:
    enum class Access { ReadWrite, ReadOnly, None };

    explicit Pages(size_t bytes) : size_(roundUp(bytes)) {
#if defined(_WIN32)
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, size_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (base_ == nullptr) std::abort();
#else
        void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) std::abort();
        base_ = static_cast<uint8_t*>(p);
#endif
    }
    ~Pages() {
#if defined(_WIN32)
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, size_);
#endif
    }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    uint8_t* base() const { return base_; }
    size_t size() const { return size_; }

    // Sets the access of the pages [offset, offset + bytes), offset and bytes page multiples.
    void protect(size_t offset, size_t bytes, Access access) {
#if defined(_WIN32)
        DWORD mode = access == Access::ReadWrite ? PAGE_READWRITE
                     : access == Access::ReadOnly ? PAGE_READONLY : PAGE_NOACCESS;
        DWORD old = 0;
        if (!VirtualProtect(base_ + offset, bytes, mode, &old)) std::abort();
#else
        const int mode = access == Access::ReadWrite ? (PROT_READ | PROT_WRITE)
                         : access == Access::ReadOnly ? PROT_READ : PROT_NONE;
        if (mprotect(base_ + offset, bytes, mode) != 0) std::abort();
#endif
    }

    static size_t roundUp(size_t bytes) {
        const size_t p = pageSize();
        return (bytes + p - 1) / p * p;
    }

private:
    size_t size_;
    uint8_t* base_ = nullptr;
};

// A bump allocator over pages; every allocation is 16-byte aligned and followed by a gap
// of fill bytes, so that a write past an allocation shows in a snapshot.
class PageArena {
public:
    static constexpr uint8_t kFill = 0xA5;
    static constexpr size_t kGap = 16;

    explicit PageArena(size_t bytes = 64 * 1024) : pages_(bytes) {
        std::memset(pages_.base(), kFill, pages_.size());
    }

    uint8_t* alloc(size_t bytes) {
        used_ = (used_ + 15) / 16 * 16;
        if (used_ + bytes + kGap > pages_.size()) std::abort();
        uint8_t* p = pages_.base() + used_;
        used_ += bytes + kGap;
        return p;
    }
    template <typename T>
    T* alloc(size_t bytes) {
        return reinterpret_cast<T*>(alloc(bytes));
    }
    uint8_t* bytes(const std::vector<uint8_t>& content) {
        uint8_t* p = alloc(content.size());
        if (!content.empty()) std::memcpy(p, content.data(), content.size());
        return p;
    }

    void readOnly(bool on) {
        pages_.protect(0, pages_.size(), on ? Pages::Access::ReadOnly : Pages::Access::ReadWrite);
    }
    std::vector<uint8_t> snapshot() const {
        return std::vector<uint8_t>(pages_.base(), pages_.base() + pages_.size());
    }
    // True when the bytes past the last allocation still hold the fill byte.
    bool tailIntact() const {
        for (size_t i = used_; i < pages_.size(); ++i)
            if (pages_.base()[i] != kFill) return false;
        return true;
    }

private:
    Pages pages_;
    size_t used_ = 0;
};

// size bytes ending where an inaccessible page begins; kFront guard bytes before them.
class PageEndBytes {
public:
    static constexpr size_t kFront = 32;
    static constexpr uint8_t kGuard = 0x5C;

    explicit PageEndBytes(size_t size, uint8_t fill = 0)
        : size_(size), pages_(Pages::roundUp(size + kFront) + pageSize()) {
        const size_t body = pages_.size() - pageSize();
        pages_.protect(body, pageSize(), Pages::Access::None);
        data_ = pages_.base() + body - size;
        std::memset(pages_.base(), kGuard, body - size);
        std::memset(data_, fill, size);
    }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // The kFront bytes right before the data.
    bool guardsIntact() const {
        for (const uint8_t* p = data_ - kFront; p < data_; ++p)
            if (*p != kGuard) return false;
        return true;
    }

private:
    size_t size_;
    Pages pages_;
    uint8_t* data_ = nullptr;
};

}  // namespace reliability
