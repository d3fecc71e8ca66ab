#include "repair/byte_source.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>

#include "platform/errors.h"

namespace ruxrs {

namespace {

class FileSource : public ByteSource {
public:
    explicit FileSource(Input& in) : in_(in), size_(in.size()) {}
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) override {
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

// Keeps the bytes from base_ on in chunks of 1 MiB, reading more as later offsets are asked
// for and dropping whole chunks as they are released: what it holds is the window itself,
// never a buffer grown by doubling nor a copy made while one is moved. Chunks dropped are
// kept for the bytes read next, so that the window's memory is allocated once, not freed
// and taken again by whichever thread reads (which leaves it scattered over the allocator's
// arenas).
class StreamSource : public ByteSource {
public:
    explicit StreamSource(Input& in) : in_(in) {}
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t end = offset + count;
        while (!eof_ && base_ + held_ < end) {
            dropReleased();
            std::vector<uint8_t> chunk;
            if (!spare_.empty()) {
                chunk = std::move(spare_.back());
                spare_.pop_back();
            }
            chunk.resize(kChunk);
            chunk.resize(in_.readFull(chunk.data(), kChunk));
            if (chunk.size() < kChunk) eof_ = true;
            held_ += chunk.size();
            if (!chunk.empty()) chunks_.push_back(std::move(chunk));
        }
        const uint64_t have = base_ + held_;
        if (offset >= have) return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(end, have) - offset);
        size_t done = 0;
        if (offset < base_) {  // dropped already
            done = static_cast<size_t>(std::min<uint64_t>(n, base_ - offset));
            std::memset(dst, 0, done);
        }
        eachPiece(offset + done, n - done, [&](const uint8_t* p, size_t part) {
            std::memcpy(dst + done, p, part);
            done += part;
        });
        return n;
    }
    uint64_t size() override { return base_ + held_; }
    bool sizeKnown() const override { return eof_; }
    bool holdsWindow() const override { return true; }
    bool held(uint64_t offset, size_t count, std::vector<Span>& spans) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        spans.clear();
        if (offset < base_ || offset + count > base_ + held_) return false;
        eachPiece(offset, count, [&](const uint8_t* p, size_t part) { spans.emplace_back(p, part); });
        return true;
    }
    // Never waits for a read under way, which may be waiting for the stream: that read
    // drops the chunks released before it takes more.
    void release(uint64_t offset) override {
        uint64_t was = releaseTo_.load();
        while (was < offset && !releaseTo_.compare_exchange_weak(was, offset)) {
        }
        const std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (lock.owns_lock()) dropReleased();
    }

private:
    // The chunks wholly before the offset released moved to the spares (the mutex held).
    void dropReleased() {
        const uint64_t to = releaseTo_.load();
        while (!chunks_.empty() && chunks_.front().size() == kChunk && base_ + kChunk <= to) {
            spare_.push_back(std::move(chunks_.front()));
            chunks_.pop_front();
            base_ += kChunk;
            held_ -= kChunk;
        }
    }

    // Calls f(bytes, count) for the pieces of [offset, offset + count), all held, chunk by
    // chunk. Every chunk but the last is full, so the chunk of an offset is found by division.
    template <typename F>
    void eachPiece(uint64_t offset, size_t count, F&& f) const {
        for (size_t done = 0; done < count;) {
            const uint64_t within = offset + done - base_;
            const std::vector<uint8_t>& c = chunks_[static_cast<size_t>(within / kChunk)];
            const size_t at = static_cast<size_t>(within % kChunk);
            const size_t part = std::min(count - done, c.size() - at);
            f(c.data() + at, part);
            done += part;
        }
    }

    static constexpr size_t kChunk = size_t{1} << 20;
    Input& in_;
    std::mutex mutex_;
    std::deque<std::vector<uint8_t>> chunks_;
    std::vector<std::vector<uint8_t>> spare_;  // dropped, for reuse
    uint64_t base_ = 0;  // the offset of the first chunk
    uint64_t held_ = 0;  // the bytes in the chunks
    std::atomic<uint64_t> releaseTo_{0};  // what may be dropped: all before it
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
        if (got < want) break;
    }
    return done;
}

}  // namespace ruxrs
