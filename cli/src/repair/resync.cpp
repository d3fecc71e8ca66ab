#include "repair/resync.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace ruxrs {

namespace {

constexpr uint32_t kB = kFingerprintBase;

// A window whose fingerprint matches a wanted slice's costs a hash of the window. Data made of
// a repeated pattern repeats every fingerprint it has: if one of them equals a wanted slice's
// without its content (the fingerprint is only 32 bits and linear, so this can be made on
// purpose, and a run of equal bytes repeats its window at every offset), every repeat would
// cost a full hash and the scan would go from linear to size x window. So a wanted slice that
// failed its hash this many times is taken out of the search: it is then not found (and is
// erased), while the work of the search stays bounded by size + kMaxRefused x window per
// wanted slice. Remembering the failed windows' hashes instead would not help: knowing that a
// window is one that failed before takes hashing it.
constexpr uint32_t kMaxRefused = 16;

uint64_t distance(int64_t a, int64_t b) {
    return a >= b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                  : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

unsigned ceilLog2(size_t v) {
    unsigned bits = 0;
    while ((static_cast<size_t>(1) << bits) < v) ++bits;
    return bits;
}

// One distinct content among the wanted slices. Identical slices (the all-zero slices of a
// sparse file) are looked for once and resolved per slice by their hints.
struct Target {
    SliceId id;
    std::vector<size_t> members;  // indices into the wanted list
    uint32_t refused = 0;         // windows of its fingerprint whose hash was not its hash
    uint32_t confirmed = 0;       // windows the scan confirmed
    bool live = true;
};

class Search {
public:
    Search(const uint8_t* buf, size_t size, uint32_t window, const std::vector<WantedSlice>& wanted,
           const std::vector<int64_t>& hint)
        : buf_(buf), w_(window), last_(size - window), found_(wanted.size(), -1),
          best_(wanted.size(), 0), hint_(wanted.size(), 0),
          below_(wanted.size(), -1), above_(wanted.size(), -1) {
        for (size_t i = 0; i < wanted.size() && i < hint.size(); ++i) hint_[i] = hint[i];
        std::vector<size_t> order;
        for (size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i].length == window) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const SliceId &x = wanted[a].id, &y = wanted[b].id;
            return x.fingerprint != y.fingerprint ? x.fingerprint < y.fingerprint : x.hash < y.hash;
        });
        for (size_t i : order) {
            if (targets_.empty() || !(targets_.back().id == wanted[i].id))
                targets_.push_back(Target{wanted[i].id, {}, 0, 0, true});
            targets_.back().members.push_back(i);
        }
        // Open addressing, at most half full; a slot holds a target's index + 1, 0 is empty.
        tableBits_ = std::max(1u, ceilLog2(targets_.size()) + 1);
        slots_.assign(static_cast<size_t>(1) << tableBits_, 0);
        const size_t mask = slots_.size() - 1;
        for (size_t t = 0; t < targets_.size(); ++t) {
            size_t s = slot(targets_[t].id.fingerprint);
            while (slots_[s] != 0) s = (s + 1) & mask;
            slots_[s] = static_cast<uint32_t>(t + 1);
        }
        // The filter every window's fingerprint meets first: one entry per 2^(32-bits)
        // fingerprints, at least 256 entries per target, so that a window of no wanted slice
        // passes it once in 256 or less.
        filterShift_ = 32 - std::clamp(ceilLog2(targets_.size()) + 8, 16u, 24u);
        buildFilter();
        const uint32_t bw = powerMod32(kB, window);
        for (uint32_t v = 0; v < 256; ++v) out_[v] = v * bw;
    }

    bool empty() const { return targets_.empty(); }

    // Every offset in order, each window's fingerprint rolled from the previous one's; a
    // confirmed window is skipped over, as no other slice lies within it.
    void scan() {
        const uint8_t* b = buf_;
        const size_t w = w_, last = last_;
        const uint32_t b2 = kB * kB, b3 = b2 * kB, b4 = b3 * kB;
        // The roll from offset q to q + 1 is f * B + d(q), d(q) = b[q + w] - b[q] * B^w; four
        // rolls are done from one fingerprint, so that the multiplications do not wait on
        // each other.
        const auto d = [&](size_t q) { return static_cast<uint32_t>(b[q + w]) - out_[b[q]]; };
        uint32_t f = fingerprintOf(b, w);
        size_t p = 0, next = 0;  // next: the first offset past the last confirmed window
        for (;;) {
            if (p < next) {
                const size_t target = std::min(next, last);
                for (; p + 4 <= target; p += 4) {
                    const uint32_t d0 = d(p), d1 = d(p + 1), d2 = d(p + 2), d3 = d(p + 3);
                    f = f * b4 + ((d0 * kB + d1) * kB + d2) * kB + d3;
                }
                for (; p < target; ++p) f = f * kB + d(p);
                if (p < next) return;  // the match reaches the end of the buffer
            }
            for (; p + 4 <= last; p += 4) {
                const uint32_t d0 = d(p), d1 = d(p + 1), d2 = d(p + 2), d3 = d(p + 3);
                const uint32_t s2 = d0 * kB + d1, s3 = s2 * kB + d2;
                const uint32_t f1 = f * kB + d0, f2 = f * b2 + s2, f3 = f * b3 + s3;
                if ((passes(f) | passes(f1) | passes(f2) | passes(f3)) != 0) break;
                f = f * b4 + s3 * kB + d3;
            }
            // One offset at a time from a block that had a candidate, and at the end.
            if (passes(f) != 0 && confirm(p, f)) next = p + w;
            if (p == last) return;
            f = f * kB + d(p);
            ++p;
        }
    }

    // The scan saw only the offsets outside confirmed windows. A content that repeats (found
    // more than once, or of one byte value throughout: a run of zeros) may also lie in
    // between, nearer a slice's hint. A copy nearer than any the scan confirmed lies within
    // a window past the nearest confirmed copy below the hint, or before the nearest above
    // it (the scan restarted there and would have confirmed it otherwise): those two windows
    // are looked through. Other contents cannot lie within a window of where they were found
    // without repeating themselves, so the usual moved slice costs nothing more here.
    void refine() {
        const int64_t reach = static_cast<int64_t>(w_) - 1;
        for (Target& t : targets_) {
            if (t.confirmed == 0 || !t.live) continue;
            if (t.confirmed == 1 && !uniform(static_cast<size_t>(found_[t.members.front()]))) continue;
            for (size_t i : t.members) {
                if (best_[i] == 0) continue;
                const int64_t h = hint_[i];
                for (const int64_t g : {below_[i], above_[i]}) {
                    if (g < 0 || !t.live) continue;
                    const int64_t q = g <= h ? nearestIn(t, g + 1, g + reach, h)
                                             : nearestIn(t, g - reach, g - 1, h);
                    if (q < 0) continue;
                    const uint64_t dist = distance(q, h);
                    if (dist < best_[i] || (dist == best_[i] && q < found_[i])) {
                        found_[i] = q;
                        best_[i] = dist;
                    }
                }
            }
        }
    }

    std::vector<int64_t> result() && { return std::move(found_); }

private:
    size_t slot(uint32_t f) const { return static_cast<size_t>((f * 0x9E3779B1u) >> (32 - tableBits_)); }

    bool uniform(size_t q) const {
        return std::all_of(buf_ + q, buf_ + q + w_, [v = buf_[q]](uint8_t x) { return x == v; });
    }

    // A byte per entry rather than a bit: a test is a shift and a load.
    uint32_t passes(uint32_t f) const { return filter_[f >> filterShift_]; }

    void buildFilter() {
        filter_.assign(static_cast<size_t>(1) << (32 - filterShift_), 0);
        for (const Target& t : targets_)
            if (t.live) filter_[t.id.fingerprint >> filterShift_] = 1;
    }

    // The window at q, of fingerprint f: which targets it is, by their hashes.
    bool confirm(size_t q, uint32_t f) {
        bool hashed = false, matched = false, dropped = false;
        Hash128 h{};
        const size_t mask = slots_.size() - 1;
        for (size_t s = slot(f); slots_[s] != 0; s = (s + 1) & mask) {
            Target& t = targets_[slots_[s] - 1];
            if (t.id.fingerprint != f || !t.live) continue;
            if (!hashed) {
                h = hashBytes(buf_ + q, w_);
                hashed = true;
            }
            if (h == t.id.hash) {
                record(t, static_cast<int64_t>(q));
                matched = true;
            } else {
                dropped |= refuse(t);
            }
        }
        if (dropped) buildFilter();
        return matched;
    }

    bool refuse(Target& t) {
        if (++t.refused < kMaxRefused) return false;
        t.live = false;
        return true;
    }

    void record(Target& t, int64_t q) {
        ++t.confirmed;
        for (size_t i : t.members) {
            const uint64_t dist = distance(q, hint_[i]);
            if (found_[i] < 0 || dist < best_[i]) {
                found_[i] = q;
                best_[i] = dist;
            }
            if (q <= hint_[i])
                below_[i] = q;  // the scan goes up: the last one is the nearest
            else if (above_[i] < 0)
                above_[i] = q;
        }
    }

    // The offset in [lo, hi] (clipped to the buffer) nearest h, the lower of two as near,
    // where t's content lies; -1 if none.
    int64_t nearestIn(Target& t, int64_t lo, int64_t hi, int64_t h) {
        lo = std::max<int64_t>(lo, 0);
        hi = std::min<int64_t>(hi, static_cast<int64_t>(last_));
        if (lo > hi) return -1;
        fps_.resize(static_cast<size_t>(hi - lo) + 1);
        RollingFingerprint roll(w_);
        const uint8_t* b = buf_ + lo;
        fps_[0] = roll.start(b);
        for (size_t j = 1; j < fps_.size(); ++j) fps_[j] = roll.roll(b[j - 1], b[j - 1 + w_]);
        int64_t down = std::clamp(h, lo, hi), up = down + 1;
        while (t.live && (down >= lo || up <= hi)) {
            int64_t q;
            if (down >= lo && (up > hi || distance(down, h) <= distance(up, h)))
                q = down--;
            else
                q = up++;
            if (fps_[static_cast<size_t>(q - lo)] != t.id.fingerprint) continue;
            if (hashBytes(buf_ + q, w_) == t.id.hash) return q;
            if (refuse(t)) buildFilter();
        }
        return -1;
    }

    const uint8_t* buf_;
    size_t w_, last_;
    std::vector<int64_t> found_;
    std::vector<uint64_t> best_;  // distance of found_ from the hint
    std::vector<int64_t> hint_;
    std::vector<int64_t> below_, above_;  // the nearest confirmed offsets <= and > the hint
    std::vector<Target> targets_;
    unsigned tableBits_ = 1, filterShift_ = 16;
    std::vector<uint32_t> slots_, fps_;
    std::vector<uint8_t> filter_;
    std::array<uint32_t, 256> out_{};  // v * B^w: what byte v leaving the window takes away
};

}  // namespace

std::vector<int64_t> findSlices(const uint8_t* buf, size_t size, uint32_t window,
                                const std::vector<WantedSlice>& wanted,
                                const std::vector<int64_t>& hint) {
    if (window == 0 || wanted.empty() || size < window) return std::vector<int64_t>(wanted.size(), -1);
    Search search(buf, size, window, wanted, hint);
    if (!search.empty()) {
        search.scan();
        search.refine();
    }
    return std::move(search).result();
}

}  // namespace ruxrs
