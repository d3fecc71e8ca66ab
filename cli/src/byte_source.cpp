/*
 * Serves reads at arbitrary offsets from inputs of different kinds: a regular file read directly,
 * a stream that is buffered as it is read forward, a block of memory, and several files laid end
 * to end. openSource chooses between the first two. Reads are cut at the end of the data and
 * return the number of bytes delivered, 0 past the end. For a stream, release drops bytes from the
 * front of the buffer, which otherwise keeps growing with the offsets asked for.
 */
#include "byte_source.h"

#include <algorithm>
#include <cstring>

#include "errors.h"

namespace ruxrs {

namespace {

class FileSource : public ByteSource {
public:
    explicit FileSource(Input& in) : in_(in), size_(in.size()) {}
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) override {
        // Must come first: with offset past size_, the unsigned size_ - offset below would wrap to
        // a huge value and no longer limit the read.
        if (offset >= size_) return 0;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
        return in_.readAt(dst, want, offset);
    }
    uint64_t size() override { return size_; }
    bool sizeKnown() const override { return true; }

private:
    Input& in_;
    uint64_t size_;
};

// Keeps the bytes from base_ on, reading more as later offsets are asked for.
class StreamSource : public ByteSource {
public:
    explicit StreamSource(Input& in) : in_(in) {}
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t end = offset + count;
        // Reads 1 MiB at a time until the range is covered. A short chunk means the stream has
        // ended, and later calls then leave in_ alone.
        while (!eof_ && base_ + buf_.size() < end) {
            const size_t chunk = 1 << 20;
            const size_t old = buf_.size();
            buf_.resize(old + chunk);
            const size_t got = in_.readFull(buf_.data() + old, chunk);
            buf_.resize(old + got);
            if (got < chunk) eof_ = true;
        }
        const uint64_t have = base_ + buf_.size();
        if (offset >= have) return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(end, have) - offset);
        size_t done = 0;
        // Released bytes read as zeros and still count as delivered. With base_ 100, offset 90 and
        // n 30, 10 zeros are written and 20 bytes copied from the start of buf_.
        if (offset < base_) {  // dropped already
            done = static_cast<size_t>(std::min<uint64_t>(n, base_ - offset));
            std::memset(dst, 0, done);
        }
        if (done < n)
            std::memcpy(dst + done, buf_.data() + (offset + done - base_), n - done);
        return n;
    }
    // Until eof_ is set this is the number of bytes read so far, not the stream's length.
    uint64_t size() override { return base_ + buf_.size(); }
    bool sizeKnown() const override { return eof_; }
    void release(uint64_t offset) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (offset <= base_) return;
        const size_t drop = static_cast<size_t>(std::min<uint64_t>(offset - base_, buf_.size()));
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(drop));
        // Advances by what was really dropped, not up to offset, so base_ stays the stream offset
        // of buf_[0].
        base_ += drop;
    }

private:
    Input& in_;
    std::mutex mutex_;
    std::vector<uint8_t> buf_;
    uint64_t base_ = 0;
    bool eof_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> openSource(Input& in) {
    if (in.isRegularFile()) return std::make_unique<FileSource>(in);
    return std::make_unique<StreamSource>(in);
}

size_t MemorySource::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    if (offset >= size_) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
    std::memcpy(dst, data_ + offset, n);
    return n;
}

ConcatSource::ConcatSource(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        std::unique_ptr<Input> in;
        try {
            in = std::make_unique<Input>(p);
            if (!in->isRegularFile()) in.reset();
        } catch (const ToolError&) {
            in.reset();
        }
        // A path that failed to open or is not a regular file keeps an entry of length 0, so
        // indexes still match paths. Lengths 10, failed, 5 give starts 0, 10, 10.
        starts_.push_back(total_);
        lengths_.push_back(in ? in->size() : 0);
        total_ += lengths_.back();
        inputs_.push_back(std::move(in));
    }
}

size_t ConcatSource::readAt(uint8_t* dst, size_t count, uint64_t offset) {
    size_t done = 0;
    for (size_t f = 0; f < inputs_.size() && done < count; ++f) {
        const uint64_t at = offset + done;
        if (!inputs_[f] || at >= starts_[f] + lengths_[f] || at < starts_[f]) continue;
        const uint64_t within = at - starts_[f];
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(count - done, lengths_[f] - within));
        const size_t got = inputs_[f]->readAt(dst + done, want, within);
        done += got;
        // The next position still lies in this file, so no later file could continue the read.
        if (got < want) break;
    }
    return done;
}

}  // namespace ruxrs
