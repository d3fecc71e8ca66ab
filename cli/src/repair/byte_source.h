// What a damaged container or data set is read through: bytes by offset. A file is read
// where asked; standard input through a window that moves forward only, which is all the
// region-by-region reading needs; a set of files as one sequence, the files back to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace ruxrs {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to count bytes from offset; fewer (down to 0) only past the end. Bytes
    // already dropped from a stream's window read as zeros.
    virtual size_t readAt(uint8_t* dst, size_t count, uint64_t offset) = 0;
    // The length, or the bytes seen so far while a stream is not at its end.
    virtual uint64_t size() = 0;
    virtual bool sizeKnown() const = 0;
    // Lets a stream drop everything before offset.
    virtual void release(uint64_t /*offset*/) {}
    // Whether the bytes read are held in a window (a stream) that held() lends from.
    virtual bool holdsWindow() const { return false; }
    // A stream's bytes [offset, offset + count) where it holds them all: the pieces of its
    // window they lie in, in order, which stay as they are until released. False (and
    // nothing in spans) where some are not held, and for a file, which holds none.
    using Span = std::pair<const uint8_t*, size_t>;
    virtual bool held(uint64_t /*offset*/, size_t /*count*/, std::vector<Span>& /*spans*/) { return false; }
};

// A regular file, or standard input (or another pipe) read forward through a window.
std::unique_ptr<ByteSource> openSource(Input& in);

// Bytes in memory.
class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) override;
    uint64_t size() override { return size_; }
    bool sizeKnown() const override { return true; }

private:
    const uint8_t* data_;
    size_t size_;
};

// Files one after another; a file that cannot be opened counts as empty.
class ConcatSource : public ByteSource {
public:
    explicit ConcatSource(const std::vector<std::string>& paths);
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) override;
    uint64_t size() override { return total_; }
    bool sizeKnown() const override { return true; }
    // Where file f starts in the sequence, its length now, and whether it could be opened.
    uint64_t start(size_t f) const { return starts_[f]; }
    uint64_t length(size_t f) const { return lengths_[f]; }
    bool present(size_t f) const { return inputs_[f] != nullptr; }

private:
    std::vector<std::unique_ptr<Input>> inputs_;
    std::vector<uint64_t> starts_, lengths_;
    uint64_t total_ = 0;
};

}  // namespace ruxrs
